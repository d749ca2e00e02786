#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/JobUtility.h"
#include "support/HostDriver.h"

namespace jobtest {

using FrameWork::JobSystem::JobRoutine;
using FrameWork::JobSystem::JobUtility;

// Waits on the calling thread until `done` answers true or `timeout` passes.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The threads job steps ran on, in the order they ran.
class ThreadJournal {
public:
    void Note() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.push_back(std::this_thread::get_id());
    }
    std::vector<std::thread::id> Ids() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids;
    }
    size_t Size() const { return Ids().size(); }

private:
    mutable std::mutex m_mutex;
    std::vector<std::thread::id> m_ids;
};

// A scheduler state of its own per test, a host for its log and a simulated
// processor count; every worker stopped at the end.
class JobSchedulerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        JobUtility::Shutdown();
        JobUtility::ResetState();
        JobUtility::SetProcessorCount(4);
    }
    void TearDown() override {
        JobUtility::Shutdown();
        JobUtility::ResetState();
        JobUtility::SetProcessorCount(0);
    }
    // Worker queues without workers, so tests can look at placement.
    static void AddIdleQueues(int count) {
        for (int i = 0; i < count; ++i)
            JobUtility::ReadyLists().Add(std::make_shared<JobUtility::JobQueue>());
    }
    static size_t QueueCount(size_t index) { return JobUtility::ReadyLists()[index]->Count(); }

    testsupport::HostDriver driver{"jobs"};
};

}  // namespace jobtest
