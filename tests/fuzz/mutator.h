#pragma once
// The bounded, repeatable mutations the corpus replays apply: a fixed-seed generator and edits
// that fuzzers find useful (bit flips, edge values, cuts, inserts, copied runs).
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace vq::fuzz {

struct Rng {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(s >> 16);
    }
};

inline const std::uint32_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0xFFFF, 0x10000,
                                      0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};

inline std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> f, Rng &rng)
{
    const int edits = 1 + static_cast<int>(rng.next() % 4);
    for (int i = 0; i < edits; ++i) {
        if (f.empty()) {
            f.push_back(static_cast<std::uint8_t>(rng.next()));
            continue;
        }
        const std::size_t at = rng.next() % f.size();
        switch (rng.next() % 6) {
        case 0: f[at] ^= static_cast<std::uint8_t>(1u << (rng.next() % 8)); break;
        case 1: f[at] = static_cast<std::uint8_t>(rng.next()); break;
        case 2: { // an edge value over four bytes, little-endian
            const std::uint32_t v = kInteresting[rng.next() % std::size(kInteresting)];
            for (int b = 0; b < 4 && at + b < f.size(); ++b)
                f[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
            break;
        }
        case 3: f.resize(rng.next() % (f.size() + 1)); break;
        case 4: f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), rng.next() % 16,
                         static_cast<std::uint8_t>(rng.next()));
            break;
        default: { // a run copied from elsewhere in the input
            const std::size_t from = rng.next() % f.size();
            const std::size_t n = std::min<std::size_t>(rng.next() % 32, f.size() - from);
            std::vector<std::uint8_t> run(f.begin() + static_cast<std::ptrdiff_t>(from),
                                          f.begin() + static_cast<std::ptrdiff_t>(from + n));
            f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
            break;
        }
        }
    }
    return f;
}

} // namespace vq::fuzz
