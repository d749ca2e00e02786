// Two hot paths of the content catalogue, each against a reference run in
// the same process:
//   - parsing a package's version data of 20,000 records, against reading
//     the same file's bytes (and against one 30 fps frame);
//   - an asset-path lookup that hits the record pool, against one
//     std::unordered_map find over the same paths.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/BenchRatio.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/ByteWriter.h"
#include "content/QuikAssetFileMap.h"
#include "framework/FileHelper.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"

namespace {

// Generates its own input, a version file on disk and an asset map in memory, and times reading
// and lookup against simpler operations on the same data. The game config has to be installed
// first, and main then calls VersionFile ahead of the benchmarks, so the file is written outside
// the timed loops. The local reporter keeps seconds per iteration by benchmark name, from which
// main works out the ratios and the budget. The file is deleted at the end.
constexpr int kRecords = 20000;
constexpr int kPaths = 200;  // below the pool's 256: every lookup after the first is a hit
constexpr double kFrameSeconds = 1.0 / 30.0;

// Writes the file on the first call and afterwards just returns its path. The process id in the
// name keeps two runs at the same time from overwriting each other's file.
const std::string& VersionFile() {
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() /
                            ("catalogue-bench-" + std::to_string(::getpid()) + ".bytes"))
                               .string();
        FrameWork::AssetBundleVersionInfo info("/");
        info.m_PackVersion = "1.0.8";
        info.m_PathVersion = "12";
        info.NewVersionFileRelativePath("assetconfig/new_versiondata.bytes");
        for (int i = 0; i < kRecords; ++i) {
            auto record = std::make_shared<FrameWork::AssetBundleInfo>();
            record->assetBundleName = "art/characters/outfit_" + std::to_string(i) + "/body.bndl";
            // Sizes run from 100,000 to 119,999, so the records differ in more than their names.
            record->size = 100000u + static_cast<uint32_t>(i);
            record->md5key = "0123456789abcdef0123456789abcdef";
            // Every fourth record lists two dependencies, 5,000 of the 20,000, so parsing meets
            // both empty and filled lists.
            if (i % 4 == 0)
                record->DependsAssetBundles = {"art/shared/common.bndl", "art/shared/shader.bndl"};
            info.AddAssetInfo(record);
        }
        // Without the file there is nothing to measure, so the program stops here.
        if (!info.SerializeVersionNew(file)) std::abort();
        return file;
    }();
    return path;
}

void BM_ReadVersionFileBytes(benchmark::State& state) {
    for (auto _ : state) {
        auto bytes = FrameWork::FileHelper::ReadPersistentFileBytes(VersionFile());
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadVersionFileBytes)->Unit(benchmark::kMillisecond);

void BM_ReadAndParseVersionFile(benchmark::State& state) {
    // Lives outside the loop so that a parsed result can be moved out of the iteration and
    // destroyed while the timer is paused.
    std::unique_ptr<FrameWork::AssetBundleVersionInfo> previous;
    for (auto _ : state) {
        // The read is part of the timed work here too, so the ratio in main compares read plus
        // parse with the read alone.
        auto bytes = FrameWork::FileHelper::ReadPersistentFileBytes(VersionFile());
        auto info = std::make_unique<FrameWork::AssetBundleVersionInfo>("/");
        if (!info->DeserializeNew(*bytes)) state.SkipWithError("the version data did not parse");
        benchmark::DoNotOptimize(info->filecount);
        // Giving the records back is not part of reading them.
        state.PauseTiming();
        // info would otherwise be destroyed at the end of the iteration with the timer running.
        // After the reset previous is empty again, so at most one parsed set is alive between
        // iterations. The byte buffer is still freed in timed code, as in BM_ReadVersionFileBytes.
        previous = std::move(info);
        previous.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadAndParseVersionFile)->Unit(benchmark::kMillisecond);

std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (int i = 0; i < kPaths; ++i) out.push_back("UI/Windows/Panel" + std::to_string(i) + "/Main.prefab");
    return out;
}

// Builds the input for LoadAssetMapping, which reads the fields back in order, so the sequence of
// writes must not change. The folders match the ones in Paths: UI/Windows/Panel7 holds the
// Main.prefab asked for there.
std::string MapBytes() {
    FrameWork::ByteWriter w;
    w.WriteInt32(1);
    w.WriteString("");
    // Each list is preceded by its count. The bundle names come first because the folder entries
    // below refer to them by position.
    w.WriteInt32(kPaths);
    for (int i = 0; i < kPaths; ++i) w.WriteString("ui/windows/panel" + std::to_string(i) + ".bndl");
    w.WriteInt32(kPaths);
    for (int i = 0; i < kPaths; ++i) {
        w.WriteString("UI/Windows/Panel" + std::to_string(i));
        // The position of the folder's bundle in the list above: Panel7 stores 7, which is
        // ui/windows/panel7.bndl.
        w.WriteInt32(i);
    }
    return w.Take();
}

void BM_AssetPathLookupHit(benchmark::State& state) {
    FrameWork::QuikAssetFileMap map(nullptr);
    map.LoadAssetMapping("/", MapBytes());
    const auto paths = Paths();
    // Resolves each path once before timing, which fills the pool, and reports an error if the map
    // and the paths do not agree.
    for (const auto& p : paths)
        if (!map.GetAssetInfo(p)) state.SkipWithError("a path did not resolve");
    size_t i = 0;
    for (auto _ : state) {
        auto info = map.GetAssetInfo(paths[i]);
        benchmark::DoNotOptimize(info.get());
        // Walks the paths in a circle, 199 being followed by 0, without a division.
        // BM_UnorderedMapFind steps the same way, so this cost is in both times.
        i = i + 1 == paths.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_AssetPathLookupHit);

void BM_UnorderedMapFind(benchmark::State& state) {
    const auto paths = Paths();
    std::unordered_map<std::string, std::shared_ptr<FrameWork::AssetInfo>> table;
    // The table is filled from the very strings looked up below, so find succeeds each time and
    // the iterator can be used without a check.
    for (const auto& p : paths) table.emplace(p, std::make_shared<FrameWork::AssetInfo>(p));
    size_t i = 0;
    for (auto _ : state) {
        auto it = table.find(paths[i]);
        benchmark::DoNotOptimize(it->second.get());
        i = i + 1 == paths.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapFind);

// Prints the usual console output through the base class and also stores each run's time. The
// accumulated time is in seconds whatever unit the benchmark prints: 2 s over 1,000 iterations is
// stored as 0.002. Runs with the same name overwrite each other, so the last one counts.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) seconds[r.benchmark_name()] = r.real_accumulated_time / r.iterations;
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Installed before VersionFile is first called, so it is in place when the records are
    // serialized and read.
    auto config = std::make_shared<FrameWork::FrameWorkConfig>();
    FrameWork::GameConfig::InitGameConfig(config);
    std::printf("version data of %d records: %ju bytes\n", kRecords,
                static_cast<uintmax_t>(std::filesystem::file_size(VersionFile())));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    // A benchmark left out by a command-line filter has no entry. count tests for that without
    // adding one, while the [] lookup would insert 0, which the > 0 test then rejects.
    if (s.count("BM_ReadAndParseVersionFile") && s["BM_ReadVersionFileBytes"] > 0) {
        double parse = s["BM_ReadAndParseVersionFile"];
        std::printf("read+parse of %d records / read of the bytes = %.1f\n", kRecords,
                    parse / s["BM_ReadVersionFileBytes"]);
    }
    // Converts both the stored seconds and the frame length to milliseconds: the limit is 1000 /
    // 30, about 33.3 ms.
    benchsupport::ReportBudget("read+parse of " + std::to_string(kRecords) + " version records",
                               s["BM_ReadAndParseVersionFile"] * 1000.0, kFrameSeconds * 1000.0, " ms");
    benchsupport::ReportRatio("asset-path lookup hit / unordered_map find",
                              s["BM_AssetPathLookupHit"] / s["BM_UnorderedMapFind"], 1.5);
    // The call returns the path kept from the first use and writes nothing new. It comes after the
    // benchmarks because they read the file in each iteration.
    std::filesystem::remove(VersionFile());
    benchmark::Shutdown();
    return 0;
}
