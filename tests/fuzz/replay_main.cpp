// Replays a checked-in corpus through one fuzz entry, each file as it is and under a fixed, bounded
// set of mutations, so CI meets what long fuzzing runs found without running a fuzzer. Any fault
// (a sanitizer report, an abort of the entry's own checks) stops the run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mutator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) __attribute__((weak));

using vq::fuzz::mutate;
using vq::fuzz::Rng;


int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(argv[i], ec)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no corpus files found\n");
        return 1;
    }
    // About 4000 mutated inputs in all unless told otherwise: a grown corpus is varied already.
    const char *count = std::getenv("VQ_FUZZ_MUTATIONS");
    const int mutations = count ? std::atoi(count) : std::clamp(4000 / static_cast<int>(inputs.size()), 2, 200);
    Rng rng;
    std::size_t runs = 0;
    // The slowest input is named, so a near-hang shows before it becomes one.
    std::chrono::steady_clock::duration slowest{};
    std::vector<std::uint8_t> slowestInput;
    auto run = [&](const std::vector<std::uint8_t> &input) {
        const auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(input.data(), input.size());
        const auto took = std::chrono::steady_clock::now() - start;
        if (took > slowest) {
            slowest = took;
            slowestInput = input;
        }
        ++runs;
    };
    for (const auto &seed : inputs) {
        run(seed);
        for (int m = 0; m < mutations; ++m)
            run(mutate(seed, rng));
    }
    std::printf("%zu inputs replayed from %zu corpus files; slowest %lld ms\n", runs, inputs.size(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
    if (const char *dump = std::getenv("VQ_FUZZ_DUMP_SLOWEST"))
        std::ofstream(dump, std::ios::binary)
            .write(reinterpret_cast<const char *>(slowestInput.data()),
                   static_cast<std::streamsize>(slowestInput.size()));
    return 0;
}
