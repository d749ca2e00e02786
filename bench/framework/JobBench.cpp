// 100,000 tiny jobs through the scheduler (workers plus the main thread's
// share polling HasJobs), against the same tasks on a plain pool of as many
// std::threads around one locked queue, whose main thread also takes tasks
// until the queue is empty: both sides have the same number of working
// threads. Prints the ratio.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "framework/JobUtility.h"

namespace {

using FrameWork::JobSystem::JobRoutine;
using FrameWork::JobSystem::JobUtility;

constexpr int kJobs = 100000;
// Both sides get as many workers as a 4-processor device would, so a busy
// build machine does not decide the result.
constexpr int kProcessors = 4;

JobRoutine Tiny(std::atomic<int>& done) {
    done.fetch_add(1, std::memory_order_relaxed);
    co_return;
}

void BM_Scheduler100kTinyJobs(benchmark::State& state) {
    JobUtility::SetProcessorCount(kProcessors);
    JobUtility::InitializeWorkers();
    std::atomic<int> done{0};
    for (auto _ : state) {
        done = 0;
        for (int i = 0; i < kJobs; ++i) JobUtility::EnqueueJobOnMostFree(Tiny(done));
        while (JobUtility::HasJobs()) JobUtility::RunJobOnMainThread();
        if (done.load() != kJobs) state.SkipWithError("jobs lost");
    }
    JobUtility::Shutdown();
    state.counters["workers"] = JobUtility::ProcessorCount() - 1;
}
BENCHMARK(BM_Scheduler100kTinyJobs)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: a textbook pool, one queue under one lock.
class PlainPool {
public:
    explicit PlainPool(int threads) {
        for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Loop(); });
    }
    ~PlainPool() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_cond.notify_all();
        for (auto& t : m_threads) t.join();
    }
    void Post(std::function<void()> task) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_cond.notify_one();
    }

    // The caller's share: runs queued tasks on this thread until none is left.
    void RunOnCaller() {
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_cond.wait(lock, [this] { return m_stop || !m_tasks.empty(); });
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
    bool m_stop = false;
};

void BM_PlainPool100kTinyTasks(benchmark::State& state) {
    PlainPool pool(kProcessors - 1);
    std::atomic<int> done{0};
    for (auto _ : state) {
        done = 0;
        for (int i = 0; i < kJobs; ++i) pool.Post([&done] { done.fetch_add(1, std::memory_order_relaxed); });
        pool.RunOnCaller();
        while (done.load() != kJobs) std::this_thread::yield();
    }
    state.counters["workers"] = kProcessors - 1;
}
BENCHMARK(BM_PlainPool100kTinyTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double jobs = reporter.times["BM_Scheduler100kTinyJobs/real_time"];
    double pool = reporter.times["BM_PlainPool100kTinyTasks/real_time"];
    std::printf("working threads on each side: %d (%d workers and the main thread)\n", kProcessors,
                kProcessors - 1);
    benchsupport::ReportRatio("scheduler / plain thread pool (100,000 tiny jobs)", jobs / pool, 1.5);
    benchmark::Shutdown();
    return 0;
}
