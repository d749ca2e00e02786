// The kit bridge's main-thread queue against plain equivalents measured in
// the same run:
//   - 8 threads posting 100,000 actions each, against one thread pushing
//     and popping as many on an uncontended std::mutex + std::deque (the
//     ratio is the price of eight kit threads contending for the lock);
//   - the per-frame pump, over an empty and over a full queue, against its
//     budget of 1 µs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/BenchRatio.h"
#include "publisher/KivoMainThreadQueue.h"

namespace {

constexpr int kThreads = 8;
constexpr int kPerThread = 100000;

long long g_sink = 0;

void Produce(const std::function<void()>& post) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&post] {
            for (int i = 0; i < kPerThread; ++i) post();
        });
    for (auto& t : threads) t.join();
}

void BM_PostKitQueue(benchmark::State& state) {
    for (auto _ : state) {
        KivoMainThreadQueue queue;
        Produce([&queue] { queue.Post([] { ++g_sink; }); });
        state.PauseTiming();
        while (queue.RunOne()) {
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
}
BENCHMARK(BM_PostKitQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same number of actions pushed and popped by one
// thread on a plain locked deque, so that the lock is never contended.
void BM_UncontendedDeque(benchmark::State& state) {
    for (auto _ : state) {
        std::mutex lock;
        std::deque<std::function<void()>> queue;
        for (int i = 0; i < kThreads * kPerThread; ++i) {
            std::lock_guard guard(lock);
            queue.push_back([] { ++g_sink; });
        }
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard guard(lock);
                if (queue.empty()) break;
                action = std::move(queue.front());
                queue.pop_front();
            }
            benchmark::DoNotOptimize(action);
        }
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kPerThread);
}
BENCHMARK(BM_UncontendedDeque)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PumpEmpty(benchmark::State& state) {
    KivoMainThreadQueue queue;
    for (auto _ : state) benchmark::DoNotOptimize(queue.RunOne());
}
BENCHMARK(BM_PumpEmpty);

void BM_PumpFull(benchmark::State& state) {
    KivoMainThreadQueue queue;
    constexpr int kBatch = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) queue.Post([] { ++g_sink; });
        state.ResumeTiming();
        for (int i = 0; i < kBatch; ++i) queue.RunOne();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_PumpFull);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::ReportRatio("posting from 8 threads x 100,000 / uncontended mutex + deque push and pop",
                              reporter.Time("BM_PostKitQueue") / reporter.Time("BM_UncontendedDeque"), 8);
    benchsupport::ReportBudget("pump per frame, empty queue", reporter.Time("BM_PumpEmpty") / 1000.0, 1.0,
                               " us");
    // The full pump's time is per batch: one frame runs one action.
    benchsupport::ReportBudget("pump per frame, full queue", reporter.Time("BM_PumpFull") / 10000.0 / 1000.0,
                               1.0, " us");
    benchmark::Shutdown();
    std::printf("checksum %lld\n", g_sink);
    return 0;
}
