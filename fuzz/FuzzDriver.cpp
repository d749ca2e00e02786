// Stand-alone driver for the fuzz targets when they are not built against
// libFuzzer: replays every file of the corpus folders given on the command
// line, then a bounded run of pseudo-random inputs derived from them (fixed
// seed, so a failure repeats).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

// Defined by the fuzz target linked in. It is the entry point libFuzzer calls too, so a target
// builds unchanged either way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        // With an error code these tests answer false for a missing path instead of throwing, so
        // such an argument is skipped.
        std::error_code ec;
        if (std::filesystem::is_regular_file(root, ec)) {
            std::ifstream in(root, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            continue;
        }
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    // One empty input stands in when no file was found; otherwise the modulo by seeds.size() below
    // would divide by zero.
    if (seeds.empty()) seeds.emplace_back();
    for (auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());

    // The sequence repeats only for the same seeds in the same order, as each draw picks a seed by
    // index.
    std::mt19937 rng(12345);
    const int kRuns = 3000;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<uint8_t> input = seeds[rng() % seeds.size()];
        // One to eight edits, each applied to what the previous one left, so every case must test
        // for empty again.
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
                case 0:
                    if (!input.empty()) input[rng() % input.size()] = static_cast<uint8_t>(rng());
                    break;
                case 1:
                    // Always shortens: 10 bytes become 0 to 9.
                    if (!input.empty()) input.resize(rng() % input.size());
                    break;
                case 2:
                    input.insert(input.begin() + static_cast<long>(input.empty() ? 0 : rng() % input.size()),
                                 static_cast<uint8_t>(rng()));
                    break;
                default:
                    if (!input.empty()) {
                        size_t at = rng() % input.size();
                        // Flips a single bit: 0x41 with bit 1 gives 0x43.
                        input[at] = static_cast<uint8_t>(input[at] ^ (1u << (rng() % 8)));
                    }
                    break;
            }
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    // Reached only if no call ended the process, since return values are not looked at.
    std::printf("fuzz driver: %zu seeds, %d mutated inputs, no failure\n", seeds.size(), kRuns);
    return 0;
}
