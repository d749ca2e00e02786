// The message machinery against plain equivalents measured in the same run:
//   - draining 100,000 fires queued by 8 producer threads through
//     CommonEventSet::FireMsgThread and EventMsgCenter, against a
//     mutex-guarded std::deque of std::function filled and drained alike;
//   - FireMsg per callback, against calling the same std::function objects
//     from a vector.
// Prints one "ratio:" line per pair.
#include <benchmark/benchmark.h>

#include <any>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "framework/CommonCShaperCallFun.h"
#include "framework/CommonEventSet.h"
#include "framework/EventMsgCenter.h"

namespace {

constexpr int kProducers = 8;
constexpr int kFires = 100000;
// 100,000 / 8 = 12,500 exactly. A producer count that does not divide kFires would queue fewer
// fires than SetItemsProcessed reports.
constexpr int kPerProducer = kFires / kProducers;

// Every callback adds to this and main prints it, so the calls have a visible result and cannot be
// optimised away. It is not atomic, so callbacks must run on one thread at a time. One drain adds
// 8 x (0 + ... + 12,499) = 624,950,000, so an int would overflow on the fourth.
long long g_sink = 0;

// Calls `fire` from all producers at once, so it must be thread-safe. Joining before returning
// keeps the captured reference valid and means that the queue is complete when the caller starts
// its drain.
void Produce(const std::function<void(int)>& fire) {
    std::vector<std::thread> producers;
    for (int t = 0; t < kProducers; ++t)
        producers.emplace_back([&fire] {
            for (int i = 0; i < kPerProducer; ++i) fire(i);
        });
    for (auto& p : producers) p.join();
}

void BM_DrainEventMsgCenter(benchmark::State& state) {
    FrameWork::CommonEventSet set;
    // The any_cast needs exactly an int and throws on any other type, so the fires below must pass
    // an int.
    set.RegisterMsg("RESULT", std::make_shared<FrameWork::CommonCShaperCallFun>(
                                  [](const std::any& v) { g_sink += std::any_cast<int>(v); }));
    auto& center = FrameWork::EventMsgCenter::Instance();
    for (auto _ : state) {
        // Starting the threads and queueing are left out of the time; only the drain in Update is
        // measured.
        state.PauseTiming();
        Produce([&set](int i) { set.FireMsgThread("RESULT", i); });
        state.ResumeTiming();
        center.Update();
    }
    state.SetItemsProcessed(state.iterations() * kFires);
}
BENCHMARK(BM_DrainEventMsgCenter)->Unit(benchmark::kMillisecond);

void BM_DrainPlainDeque(benchmark::State& state) {
    std::mutex lock;
    std::deque<std::function<void()>> queue;
    std::function<void(int)> callback = [](int v) { g_sink += v; };
    for (auto _ : state) {
        state.PauseTiming();
        Produce([&](int i) {
            std::lock_guard<std::mutex> guard(lock);
            // The value is captured by copy because the task runs after the producer's loop has
            // ended; the callback outlives the queue's tasks and is captured by reference.
            queue.push_back([&callback, i] { callback(i); });
        });
        state.ResumeTiming();
        // Taken once for the whole drain. The producers have already been joined, so nothing
        // contends for it and the reference pays for a single lock.
        std::lock_guard<std::mutex> guard(lock);
        while (!queue.empty()) {
            // Moved out before the pop, which destroys the slot it was stored in.
            auto call = std::move(queue.front());
            queue.pop_front();
            call();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFires);
}
BENCHMARK(BM_DrainPlainDeque)->Unit(benchmark::kMillisecond);

// Both benchmarks below make 64 calls per iteration, so dividing their iteration times already
// gives the ratio per callback.
constexpr int kCallbacks = 64;

void BM_FireMsg(benchmark::State& state) {
    FrameWork::CommonEventSet set;
    for (int i = 0; i < kCallbacks; ++i)
        set.RegisterMsg("MSG", std::make_shared<FrameWork::CommonCShaperCallFun>(
                                   [](const std::any& v) { g_sink += std::any_cast<int>(v); }));
    // Boxed once outside the loop, so building the std::any is not part of the measured cost.
    const std::any value = 1;
    for (auto _ : state) set.FireMsg("MSG", value);
    state.SetItemsProcessed(state.iterations() * kCallbacks);
}
BENCHMARK(BM_FireMsg);

void BM_PlainCallbackVector(benchmark::State& state) {
    // Holds 64 separate copies of one std::function, each called through its own object.
    std::vector<std::function<void(int)>> callbacks(kCallbacks, [](int v) { g_sink += v; });
    for (auto _ : state)
        for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) (*it)(1);
    state.SetItemsProcessed(state.iterations() * kCallbacks);
}
BENCHMARK(BM_PlainCallbackVector);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Keys are the bare function names because these benchmarks set no fixed iterations or
    // real-time option, which would add a suffix. Each pair shares a time unit, so the unit
    // cancels out in the ratio.
    auto& t = reporter.times;
    benchsupport::ReportRatio(
        "drain of " + std::to_string(kFires) + " queued fires, EventMsgCenter / plain deque",
        t["BM_DrainEventMsgCenter"] / t["BM_DrainPlainDeque"], 3);
    benchsupport::ReportRatio("FireMsg per callback / plain std::function call",
                              t["BM_FireMsg"] / t["BM_PlainCallbackVector"], 2);
    benchmark::Shutdown();
    std::printf("checksum %lld\n", g_sink);
    return 0;
}
