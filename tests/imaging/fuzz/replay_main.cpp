// Replays the checked-in corpus and a fixed, bounded set of mutations of valid files through the
// fuzz entry. Under AddressSanitizer and UndefinedBehaviorSanitizer any fault stops the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../bmp_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using namespace vq::imaging::testing;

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

std::vector<std::vector<std::uint8_t>> seeds()
{
    std::vector<std::vector<std::uint8_t>> out;
    out.push_back(buildBmp(rgb24Fields()));
    out.push_back(buildBmp(pal8Fields()));
    out.push_back(buildBmp(rle8Fields()));
    BmpFields s = pal8Fields();
    s.bits = 4;
    s.compression = 2;
    s.pixels = {4, 0x12, 0, 0, 0, 3, 0x30, 0x10, 0, 2, 1, 0, 0, 1};
    out.push_back(buildBmp(s));
    s = BmpFields{};
    s.bits = 16;
    s.compression = 3;
    s.masks = std::vector<std::uint32_t>{0xF800, 0x07E0, 0x001F};
    s.pixels.assign(16, 0x5A);
    out.push_back(buildBmp(s));
    s.headerSize = 124;
    out.push_back(buildBmp(s));
    s = BmpFields{};
    s.bits = 32;
    s.pixels.assign(32, 0xC3);
    out.push_back(buildBmp(s));
    s = pal8Fields();
    s.headerSize = 12;
    out.push_back(buildBmp(s));
    s = BmpFields{};
    s.width = 9;
    s.bits = 1;
    s.palette = {0, 0xFFFFFF};
    s.pixels = {0xAA, 0x80, 0, 0, 0x55, 0, 0, 0};
    out.push_back(buildBmp(s));
    return out;
}

const std::uint32_t kInteresting[] = {0,          1,          2,     3,     4,     8,    12,   16,
                                      24,         32,         40,    124,   255,   256,  16383, 16384,
                                      16385,      0x7FFF,     0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF,
                                      0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};

std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> f, Rng &rng)
{
    const int edits = 1 + static_cast<int>(rng.next() % 4);
    for (int i = 0; i < edits && !f.empty(); ++i) {
        switch (rng.next() % 5) {
        case 0: f[rng.next() % f.size()] ^= static_cast<std::uint8_t>(1u << (rng.next() % 8)); break;
        case 1: f[rng.next() % f.size()] = static_cast<std::uint8_t>(rng.next()); break;
        case 2: { // an interesting value into a header field
            const std::size_t at = 2 + 2 * (rng.next() % 30);
            if (at + 4 <= f.size())
                put32(f, at, kInteresting[rng.next() % std::size(kInteresting)]);
            break;
        }
        case 3: f.resize(rng.next() % (f.size() + 1)); break;
        default: f.insert(f.end(), rng.next() % 16, static_cast<std::uint8_t>(rng.next())); break;
        }
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") { // refreshes the checked-in corpus
        int n = 0;
        for (const auto &seed : seeds())
            std::ofstream(std::filesystem::path(argv[2]) / ("seed-" + std::to_string(n++) + ".bmp"),
                          std::ios::binary)
                .write(reinterpret_cast<const char *>(seed.data()), static_cast<std::streamsize>(seed.size()));
        return 0;
    }
    std::size_t runs = 0;
    std::vector<std::vector<std::uint8_t>> inputs = seeds();
    const std::size_t seedCount = inputs.size();
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], ec)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            inputs.push_back(std::move(bytes));
        }
    }
    Rng rng;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto &seed = inputs[i];
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        const int mutations = i < seedCount ? 3000 : 100; // the corpus is already varied
        for (int m = 0; m < mutations; ++m) {
            const auto input = mutate(seed, rng);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
        runs += 1 + static_cast<std::size_t>(mutations);
    }
    std::printf("%zu inputs replayed\n", runs);
    return 0;
}
