// The diff of local against remote version data of 20,000 records each,
// every local record packaged (no file is looked at), against a plain join
// of the same keys through one std::unordered_map in the same process.
#include <benchmark/benchmark.h>

#include "framework/BenchRatio.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/AssetBundleVersionInfo.h"
#include "update/AssetBundleVersionControlHelper.h"

namespace {

using FrameWork::AssetBundleInfo;
using FrameWork::AssetBundleVersionInfo;
using FrameWork::RountingType;

constexpr int kRecords = 20000;
// A regression guard: the diff does more per record than a bare join
// (states, sizes, the download list), but not more than this much.
constexpr double kDiffAim = 10;
constexpr int kChangedEvery = 100;  // 1% of the remote records changed

std::shared_ptr<AssetBundleVersionInfo> MakeData(bool remote) {
    auto data = std::make_shared<AssetBundleVersionInfo>("/");
    for (int i = 0; i < kRecords; ++i) {
        auto record = std::make_shared<AssetBundleInfo>();
        record->assetBundleName = "art/characters/outfit_" + std::to_string(i) + "/body.bndl";
        record->size = 100000u + static_cast<uint32_t>(i);
        record->md5key = (remote && i % kChangedEvery == 0) ? "fedcba9876543210fedcba9876543210"
                                                            : "0123456789abcdef0123456789abcdef";
        record->Rounting = remote ? RountingType::Web : RountingType::Local;
        data->Infos()->Add(record->assetBundleName, record);
    }
    return data;
}

struct Sides {
    std::shared_ptr<AssetBundleVersionInfo> local = MakeData(false);
    std::shared_ptr<AssetBundleVersionInfo> remote = MakeData(true);
};
const Sides& Data() {
    static const Sides sides;
    return sides;
}

// The least a diff must do: find each remote name among the local records
// and compare MD5 and size. Answers the number listed.
size_t HashJoin(const std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>>& local,
                const std::vector<std::shared_ptr<AssetBundleInfo>>& remote) {
    std::vector<std::shared_ptr<AssetBundleInfo>> listed;
    for (const auto& record : remote) {
        auto it = local.find(record->assetBundleName);
        if (it == local.end() || it->second->md5key != record->md5key || it->second->size != record->size)
            listed.push_back(record);
    }
    benchmark::DoNotOptimize(listed.data());
    return listed.size();
}

double g_ratio = 0;

// Each iteration diffs; the reference join then runs as many times, timed
// the same way, and the counter "ratio" is diff time over join time.
void BM_DiffAgainstHashJoin(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto& sides = Data();
    std::unordered_map<std::string, std::shared_ptr<AssetBundleInfo>> local;
    for (const auto& record : sides.local->InfoList()) local.emplace(record->assetBundleName, record);
    const auto remote = sides.remote->InfoList();

    const auto diffStart = Clock::now();
    for (auto _ : state) {
        auto diff = FrameWork::AssetBundleVersionControlHelper::Diff(sides.local, sides.remote, "");
        if (diff->FileCount() != kRecords / kChangedEvery) state.SkipWithError("unexpected diff");
        benchmark::DoNotOptimize(diff.get());
    }
    const double diffSeconds = std::chrono::duration<double>(Clock::now() - diffStart).count();

    const auto joinStart = Clock::now();
    for (benchmark::IterationCount i = 0; i < state.iterations(); ++i)
        if (HashJoin(local, remote) != kRecords / kChangedEvery) state.SkipWithError("unexpected join");
    const double joinSeconds = std::chrono::duration<double>(Clock::now() - joinStart).count();

    const double iterations = static_cast<double>(state.iterations());
    state.counters["diff_ms"] = diffSeconds * 1000.0 / iterations;
    state.counters["join_ms"] = joinSeconds * 1000.0 / iterations;
    g_ratio = joinSeconds > 0 ? diffSeconds / joinSeconds : 0;
    state.counters["ratio"] = g_ratio;
}
BENCHMARK(BM_DiffAgainstHashJoin)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::ReportRatio(
        "Diff of " + std::to_string(kRecords) + " packaged records / hash-map join of the same keys", g_ratio,
        kDiffAim);
    benchmark::Shutdown();
    return 0;
}
