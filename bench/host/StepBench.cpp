// One host Step with 1,000 components that have a per-frame notice, against
// the same 1,000 virtual calls in a plain loop. Prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "framework/BenchRatio.h"
#include "platform/host/Host.h"

namespace {

// Passing the counter to DoNotOptimize keeps the increment from being dropped. The body matches
// the one in Plain, so the ratio shows the cost of dispatch and not of the work.
struct Counter : host::Component {
    long long n = 0;
    void OnUpdate() override { benchmark::DoNotOptimize(++n); }
};

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};
struct Plain : PlainBase {
    long long n = 0;
    void Update() override { benchmark::DoNotOptimize(++n); }
};

double g_step = 0, g_plain = 0;

void BM_HostStep1000(benchmark::State& state) {
    host::Host h;
    for (int i = 0; i < 1000; ++i) h.CreateObject("o")->AddComponent<Counter>();
    // One step is taken before the timing starts, so work that the host does just once for new
    // components stays out of the result.
    h.Step(1.0 / 30);
    for (auto _ : state) h.Step(1.0 / 30);
    g_step = static_cast<double>(state.iterations());
}
BENCHMARK(BM_HostStep1000);

void BM_Plain1000VirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> items;
    for (int i = 0; i < 1000; ++i) items.push_back(std::make_unique<Plain>());
    // One iteration covers all 1,000 calls, to match one Step over 1,000 components.
    for (auto _ : state)
        for (auto& p : items) p->Update();
    g_plain = static_cast<double>(state.iterations());
}
BENCHMARK(BM_Plain1000VirtualCalls);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys must equal the function names given to BENCHMARK, because the library reports each
    // run under that name.
    double step = reporter.times["BM_HostStep1000"], plain = reporter.times["BM_Plain1000VirtualCalls"];
    benchsupport::ReportRatio("host Step / plain virtual loop", step / plain, 3);
    benchmark::Shutdown();
    return 0;
}
