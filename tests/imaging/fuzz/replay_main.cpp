// Replays the checked-in corpus and a fixed, bounded set of mutations of valid files through the
// fuzz entry. Under AddressSanitizer and UndefinedBehaviorSanitizer any fault stops the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../bmp_builder.h"
#include "fuzz/mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

using namespace vq::imaging::testing;
using vq::fuzz::Rng;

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

// The shared edits, and now and then an edge value into a BMP header field.
std::vector<std::uint8_t> mutateBmp(std::vector<std::uint8_t> f, Rng &rng)
{
    if (rng.next() % 4 == 0) {
        const std::size_t at = 2 + 2 * (rng.next() % 30);
        if (at + 4 <= f.size())
            put32(f, at, vq::fuzz::kInteresting[rng.next() % std::size(vq::fuzz::kInteresting)]);
        return f;
    }
    return vq::fuzz::mutate(std::move(f), rng);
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
            const auto input = mutateBmp(seed, rng);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
        runs += 1 + static_cast<std::size_t>(mutations);
    }
    std::printf("%zu inputs replayed\n", runs);
    return 0;
}
