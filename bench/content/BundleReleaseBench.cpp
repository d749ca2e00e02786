// Releasing 300 asset loads one after the other while 2,000 bundles are held
// in the references cache (every release lets the cache hand on the bundles
// left without uses). The budget is 2 ms for the 300 releases; the reference
// is the least a walk over the whole held list can cost: 300 passes over
// 2,000 counts in a plain array.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "content/AssetBundleCacheCenter.h"
#include "content/AssetBundleUseSet.h"
#include "framework/BenchRatio.h"

namespace {

using FrameWork::AssetBundleCacheCenter;
using FrameWork::AssetBundleUseSet;
using FrameWork::NativeAssetBundle;

constexpr int kHeld = 2000;
constexpr int kReleased = 300;

struct Chain {
    AssetBundleCacheCenter center;
    std::vector<std::shared_ptr<AssetBundleUseSet>> loads;
};

std::unique_ptr<Chain> Fill() {
    auto chain = std::make_unique<Chain>();
    chain->center.Init(nullptr);
    for (int i = 0; i < kHeld; ++i) {
        auto bundle = std::make_shared<NativeAssetBundle>(nullptr, "ui/bundle" + std::to_string(i) + ".bndl");
        chain->center.HitAssetBundle(bundle);
        bundle->IncreaseRefrence();
        // Spread over the list, so a release is never just the last entry.
        if (i % (kHeld / kReleased) == 0 && static_cast<int>(chain->loads.size()) < kReleased) {
            auto uses = std::make_shared<AssetBundleUseSet>(&chain->center);
            uses->Took(bundle);
            chain->loads.push_back(uses);
        }
    }
    return chain;
}

void BM_Release300Of2000(benchmark::State& state) {
    for (auto _ : state) {
        auto chain = Fill();
        auto start = std::chrono::steady_clock::now();
        for (auto& uses : chain->loads) uses->GiveBack();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (chain->center.HitInternalCaches()[3]->LoadedAssetBundles().size() !=
            static_cast<size_t>(kReleased))
            state.SkipWithError("the released bundles did not all wait for unload");
    }
}
BENCHMARK(BM_Release300Of2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_Reference300WalksOf2000Counts(benchmark::State& state) {
    std::vector<int> counts(kHeld, 1);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int zeros = 0;
        for (int release = 0; release < kReleased; ++release) {
            counts[static_cast<size_t>(release * (kHeld / kReleased))] = 0;
            for (int i = kHeld - 1; i >= 0; --i) zeros += counts[static_cast<size_t>(i)] == 0;
            benchmark::DoNotOptimize(zeros);
        }
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        std::fill(counts.begin(), counts.end(), 1);
    }
}
BENCHMARK(BM_Reference300WalksOf2000Counts)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.times["BM_Release300Of2000/iterations:200/manual_time"];
    double walk = reporter.times["BM_Reference300WalksOf2000Counts/iterations:200/manual_time"];
    std::printf("300 releases / 300 plain walks of 2,000 counts = %.3f\n", ours / walk);
    benchsupport::ReportBudget("300 releases with 2,000 held", ours / 1000.0, 2.0, " ms");
    benchmark::Shutdown();
    return 0;
}
