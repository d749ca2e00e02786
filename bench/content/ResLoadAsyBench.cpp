// What an asynchronous load costs the caller when its bundle and dependency
// are already held (the map lookup, the use taken on each bundle, the
// remembered load and the host's asset request), against the one map
// lookup that every load starts with. The assets arrive on the next frame,
// outside the measured calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "ResBenchContent.h"
#include "framework/BenchRatio.h"

namespace {

constexpr int kBatch = 1000;
const std::string kPath = "UI/X/x.txt";

benchsupport::ResBenchContent& Content() {
    static benchsupport::ResBenchContent content(
        {{"UI/X/x.txt", "x"}, {"UI/D/d.txt", "d"}},
        nlohmann::json::array({{{"path", "/"}, {"dependencies", {{"ui/x.bndl", {"ui/d.bndl"}}}}}}));
    return content;
}

void BM_LoadAsyHeld(benchmark::State& state) {
    auto& content = Content();
    auto* res = content.res.get();
    res->Load(kPath, host::AssetKind::Any);  // holds the bundles throughout
    int answered = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i)
            res->LoadAsy(kPath, host::AssetKind::Text,
                         [&answered](std::shared_ptr<host::Asset> a) { answered += a != nullptr; });
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kBatch);
        content.driver->PumpFrames(1);
        for (int i = 0; i < kBatch; ++i) res->UnLoadAsset(kPath);
    }
    if (answered != static_cast<int>(state.iterations()) * kBatch)
        state.SkipWithError("a load did not answer");
}
BENCHMARK(BM_LoadAsyHeld)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(50);

void BM_MapLookup(benchmark::State& state) {
    auto* res = Content().res.get();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(res->GetAssetInfo(kPath));
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count() / kBatch);
    }
}
BENCHMARK(BM_MapLookup)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double load = reporter.times["BM_LoadAsyHeld/iterations:50/manual_time"];
    double lookup = reporter.times["BM_MapLookup/iterations:50/manual_time"];
    benchsupport::ReportRatio("LoadAsy on a held bundle / one map lookup", load / lookup, 15);
    benchmark::Shutdown();
    return 0;
}
