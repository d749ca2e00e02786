// MD5 of a 256 MB file through FileHelper::md5file against the `openssl md5`
// command on the same file, both from the page cache. Prints the throughput
// ratio (1.0 = as fast as the command).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchRatio.h"
#include "framework/FileHelper.h"

namespace {

// Sets up one shared file, times two ways of hashing it and checks that they agree. main names the
// file, creates it and hashes it once untimed before the benchmarks run, so neither side pays for
// the first read from disk. Both benchmarks leave their latest digest in a global, and main
// compares the two after the run, outside the timing. The file is deleted at the end, once nothing
// needs it.
constexpr size_t kSize = 256u << 20;
std::string g_file;
std::string g_ours, g_theirs;

void MakeFile() {
    std::filesystem::create_directories(std::filesystem::path(g_file).parent_path());
    // A file of exactly the right size is reused without looking at its contents; one of another
    // size is truncated and rewritten.
    if (std::filesystem::exists(g_file) && std::filesystem::file_size(g_file) == kSize) return;
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    std::mt19937_64 rng(42);
    // 131,072 words of 8 bytes make a 1 MiB block, so 256 writes land exactly on kSize. A block
    // size that does not divide kSize would overshoot it, and the size test above would then
    // rebuild the file every time.
    std::vector<uint64_t> block(1 << 17);
    for (size_t written = 0; written < kSize; written += block.size() * 8) {
        for (auto& w : block) w = rng();
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
    }
}

std::string OpensslMd5(const std::string& file) {
    std::string command = "openssl md5 -r '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    char line[256] = {};
    std::string out = std::fgets(line, sizeof line, pipe) ? std::string(line) : std::string();
    pclose(pipe);
    // With -r the digest comes first and a space ends it. Without a space, find gives npos and the
    // whole text is returned, so empty output stays empty and shows up as a mismatch in main.
    return out.substr(0, out.find(' '));
}

void BM_Md5FileOurs(benchmark::State& state) {
    for (auto _ : state) g_ours = FrameWork::FileHelper::md5file(g_file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_Md5FileOurs)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::QuickRun() ? 1 : 5);

void BM_OpensslMd5Command(benchmark::State& state) {
    for (auto _ : state) g_theirs = OpensslMd5(g_file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}
BENCHMARK(BM_OpensslMd5Command)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::QuickRun() ? 1 : 5);

}  // namespace

int main(int argc, char** argv) {
    g_file = std::string(LUMARA_BINARY_DIR) + "/bench-tmp/md5-256m.bin";
    MakeFile();
    FrameWork::FileHelper::md5file(g_file);  // into the page cache
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.Time("BM_Md5FileOurs");
    double theirs = reporter.Time("BM_OpensslMd5Command");
    if (g_ours != g_theirs) std::printf("digests differ: %s vs %s\n", g_ours.c_str(), g_theirs.c_str());
    benchsupport::ReferenceStartsAProcess("openssl md5");
    // Both sides hash the same number of bytes, so the throughput ratio is the inverse of the time
    // ratio: 500 ms for ours against 450 ms for the command gives 0.9.
    benchsupport::ReportRatio("md5file throughput / openssl md5 throughput", theirs / ours, 0.9, false);
    std::filesystem::remove(g_file);
    benchmark::Shutdown();
    return 0;
}
