// The per-frame cost of the managers behind timers and jobs: a TimerManager
// tick over 1,000 running timers (aim: under 50 us) against 1,000 virtual
// calls that do the same subtraction, and an idle ThreadManager.InUpdate
// (aim: under 1 us) against a plain copy of the five clock values.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "framework/ThreadManager.h"
#include "framework/Timer.h"
#include "framework/TimerManager.h"
#include "platform/host/Host.h"

namespace {

using FrameWork::ThreadManager;
using FrameWork::Timer;
using FrameWork::TimerManager;

// Times two managers, each beside a hand-written loop that stands for the least work the job could
// take. The manager benchmarks build their own host, add the component to an object and step the
// host once before timing, so set-up stays out of the figures. The TimerManager instance is set
// from a raw pointer and has to be cleared before the function's objects go away, since later
// benchmarks run in the same process. main looks the four times up by benchmark name, prints two
// ratios for information and holds the two manager times against budgets.
void BM_TimerManagerTick1000(benchmark::State& state) {
    host::Host h;
    auto manager = h.CreateObject("App")->AddComponent<TimerManager>();
    TimerManager::SetInstance(manager.get());
    h.Step(1.0 / 30);
    std::vector<std::shared_ptr<Timer>> timers;
    // Long periods: every tick subtracts, none fires.
    for (int i = 0; i < 1000; ++i) {
        timers.push_back(std::make_shared<Timer>([](const std::any&) {}, 1e9f, -1));
        timers.back()->Start();
    }
    for (auto _ : state) manager->UpdateTimers();
    TimerManager::SetInstance(nullptr);
}
BENCHMARK(BM_TimerManagerTick1000);

// The baseline calls through this base and a shared_ptr, so it pays for a pointer load and a
// virtual call per timer as well as for the subtraction.
struct PlainTimerBase {
    virtual ~PlainTimerBase() = default;
    virtual void Update(float dt) = 0;
};
struct PlainTimer : PlainTimerBase {
    float left = 1e9f;
    void Update(float dt) override {
        // Floats near 1e9 are 64 apart, so taking away 1/30 rounds back to the same value.
        // DoNotOptimize keeps the subtraction in the loop all the same, and the timer can never
        // run down.
        left -= dt;
        benchmark::DoNotOptimize(left);
    }
};

void BM_Plain1000TimerCalls(benchmark::State& state) {
    std::vector<std::shared_ptr<PlainTimerBase>> timers;
    for (int i = 0; i < 1000; ++i) timers.push_back(std::make_shared<PlainTimer>());
    // volatile forces a fresh read of dt for each call, so the compiler cannot fold the step into
    // the loop as a constant.
    volatile float dt = 1.0f / 30;
    for (auto _ : state)
        for (auto& t : timers) t->Update(dt);
}
BENCHMARK(BM_Plain1000TimerCalls);

void BM_ThreadManagerIdleInUpdate(benchmark::State& state) {
    host::Host h;
    auto manager = h.CreateObject("App")->AddComponent<ThreadManager>();
    h.Step(1.0 / 30);
    // This benchmark hands the manager no jobs, so what is timed is the fixed cost of a call.
    for (auto _ : state) manager->InUpdate(1.0f / 30);
}
BENCHMARK(BM_ThreadManagerIdleInUpdate);

// One slot per clock value. Relaxed stores are atomic but put no order on other memory accesses,
// which keeps the baseline close to five plain writes.
std::atomic<float> g_copies[5];

void BM_PlainClockCopy(benchmark::State& state) {
    host::Host h;
    h.Step(1.0 / 30);
    for (auto _ : state) {
        // The clock is fetched through Host::Current() on every pass, so that lookup counts
        // towards the baseline.
        const host::Clock& c = host::Host::Current().Time();
        g_copies[0].store(static_cast<float>(c.time), std::memory_order_relaxed);
        g_copies[1].store(static_cast<float>(c.deltaTime), std::memory_order_relaxed);
        g_copies[2].store(static_cast<float>(c.fixedDeltaTime), std::memory_order_relaxed);
        g_copies[3].store(static_cast<float>(c.realtimeSinceStartup), std::memory_order_relaxed);
        g_copies[4].store(static_cast<float>(c.unscaledTime), std::memory_order_relaxed);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainClockCopy);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // No unit is set on these benchmarks, so the times are in nanoseconds, the library's default.
    // The tick is divided by 1000 for its budget in microseconds (42,000 ns is checked as 42
    // against 50), while the idle call stays in nanoseconds against 1,000.
    auto& t = reporter.times;
    double tick = t["BM_TimerManagerTick1000"], plainTick = t["BM_Plain1000TimerCalls"];
    double idle = t["BM_ThreadManagerIdleInUpdate"], plainIdle = t["BM_PlainClockCopy"];
    std::printf("TimerManager tick (1,000 timers) / plain virtual loop = %.2f\n", tick / plainTick);
    benchsupport::ReportBudget("TimerManager tick of 1,000 timers", tick / 1000.0, 50, " us");
    std::printf("idle ThreadManager.InUpdate / plain clock copy = %.2f\n", idle / plainIdle);
    benchsupport::ReportBudget("idle ThreadManager.InUpdate", idle, 1000, " ns");
    benchmark::Shutdown();
    return 0;
}
