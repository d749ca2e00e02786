// The existence check of an asset whose bundle and four dependencies were
// downloaded, with the MD5 check on (each file is read and hashed), against
// the md5sum command over the same five files. Both read from the page
// cache.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "ResBenchContent.h"
#include "framework/BenchRatio.h"
#include "framework/PathTool.h"

namespace {

// 8 x 1,048,576 = 8,388,608 bytes per file, so five files give each side about 42 MB to hash.
constexpr size_t kFileBytes = 8u << 20;
// X holds the asset that is checked; the other four become the dependencies of its bundle. The
// lower-cased letter gives the bundle name.
const char* const kDirs[] = {"X", "A", "B", "C", "D"};

// A fixed seed gives the same bytes on every run. The size is a multiple of 8, so whole 64-bit
// words fill the string with no tail left over.
std::string Noise(unsigned seed) {
    std::mt19937_64 rng(seed);
    std::string bytes(kFileBytes, '\0');
    for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        uint64_t word = rng();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

// Packs on the first call only; later calls return the same object. The lambda must return the
// temporary directly, since the type can be neither copied nor moved. Seeds 1 to 5 give each file
// different content.
benchsupport::ResBenchContent& Content() {
    static benchsupport::ResBenchContent content = [] {
        benchsupport::ResBenchContent::Files files;
        unsigned seed = 1;
        for (const char* dir : kDirs) files.push_back({std::string("UI/") + dir + "/f.bin", Noise(seed++)});
        return benchsupport::ResBenchContent(
            files,
            nlohmann::json::array(
                {{{"path", "/"},
                  {"dependencies", {{"ui/x.bndl", {"ui/a.bndl", "ui/b.bndl", "ui/c.bndl", "ui/d.bndl"}}}}}}),
            "Update");
    }();
    // Switched on after construction, through the config object that the constructor passed to
    // GameConfig.
    content.config->DownLoadMD5Check = true;
    return content;
}

// For "X" this adds '<download folder>/ui/x.bndl', quoted so that the shell keeps a path with
// spaces whole.
std::string Md5sumCommand() {
    std::string command = "md5sum";
    for (const char* dir : kDirs) {
        std::string name = std::string("ui/") + static_cast<char>(std::tolower(dir[0])) + ".bndl";
        command += " '" + FrameWork::PathTool::DownLoadPath() + "/" + name + "'";
    }
    return command + " > /dev/null";
}

void BM_CheckAssetExistMd5(benchmark::State& state) {
    // Fetched before the loop, so generating and packing the files is not timed.
    auto* res = Content().res.get();
    for (auto _ : state)
        if (!res->CheckAssetExist("UI/X/f.bin")) state.SkipWithError("the asset does not check out");
}
BENCHMARK(BM_CheckAssetExistMd5)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Md5sumCommand(benchmark::State& state) {
    // Makes sure the bundles exist even when a filter leaves the other benchmark out.
    Content();
    const std::string command = Md5sumCommand();
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("md5sum failed");
}
BENCHMARK(BM_Md5sumCommand)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The fixed iteration count is part of the run name, so these keys must change with
    // Iterations(10). A missing name reads as 0, which makes the ratio 0, infinite or NaN, and
    // ReportRatio then prints "none".
    double ours = reporter.times["BM_CheckAssetExistMd5/iterations:10"];
    double theirs = reporter.times["BM_Md5sumCommand/iterations:10"];
    benchsupport::ReferenceStartsAProcess("md5sum");
    benchsupport::ReportRatio("CheckAssetExist (MD5) / md5sum of the same five files", ours / theirs, 1.5);
    benchmark::Shutdown();
    return 0;
}
