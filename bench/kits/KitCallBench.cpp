// An instance call with two boxed arguments through the Java bridge (typed
// answer check and journal included) against a direct std::function call of
// the same body with the same arguments. Prints the ratio and the per-call
// time against its aim: under 1 us, so that ten getters over 500 items (5,000
// calls) stay under 5 ms of a 33 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

#include "framework/BenchRatio.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/android/JavaJournal.h"

namespace {

using android::JavaValue;

// The body both sides run: what a kit getter does with its arguments.
JavaValue Body(const std::vector<JavaValue>& args) {
    return JavaValue(static_cast<int32_t>(args.size() + (android::IsNull(args[0]) ? 0 : 1)));
}

// The journal is emptied now and then, outside the timing, as a test would.
void TrimJournal(benchmark::State& bench, int64_t& calls) {
    if (++calls % 100000 != 0) return;
    bench.PauseTiming();
    android::JavaJournal::Clear();
    bench.ResumeTiming();
}

void BM_BridgeInstanceCall(benchmark::State& bench) {
    auto object = std::make_shared<android::JavaObject>("com.qsk.sdk.payment.bean.QSKGameItem");
    object->Define("getPoint", Body);
    JavaValue target = android::Ref(object);
    JavaValue a = android::BoxInt(7), b = android::BoxLong(9);
    int64_t calls = 0;
    for (auto _ : bench) {
        JavaValue answer =
            android::JavaBridge::CallMethod(target, "getPoint", android::JavaType::Int, {a, b});
        benchmark::DoNotOptimize(answer);
        TrimJournal(bench, calls);
    }
    object->ClearCalls();
    android::JavaJournal::Clear();
}
BENCHMARK(BM_BridgeInstanceCall);

void BM_DirectFunctionCall(benchmark::State& bench) {
    std::function<JavaValue(const std::vector<JavaValue>&)> body = Body;
    JavaValue a = android::BoxInt(7), b = android::BoxLong(9);
    for (auto _ : bench) {
        JavaValue answer = body({a, b});
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_DirectFunctionCall);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    double bridgeNs = t["BM_BridgeInstanceCall"];
    std::printf("bridge instance call with two boxed arguments / direct std::function call = %.2f\n",
                bridgeNs / t["BM_DirectFunctionCall"]);
    std::printf("5,000 calls: %.2f ms (aim: under 5 ms)\n", bridgeNs * 5000 / 1e6);
    benchsupport::ReportBudget("bridge instance call with two boxed arguments", bridgeNs, 1000, " ns");
    benchmark::Shutdown();
    return 0;
}
