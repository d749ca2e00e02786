#pragma once
#include <memory>
#include <vector>

#include "framework/JobIThreadable.h"

namespace FrameWork::JobSystem {

// The registered job sources. Main thread only.
class JobSystemCore {
public:
    // Appends, duplicates allowed.
    static void Register(std::shared_ptr<IThreadable> component);
    // Removes the first occurrence, when there is one.
    static void Unregister(const IThreadable* component);
    // Asks every source, in registration order, for a new job and queues it
    // where the scheduler is least busy.
    static void DispatchJobs();
    static void Clear();

    static const std::vector<std::shared_ptr<IThreadable>>& TheadableList() { return s_list; }

private:
    static inline std::vector<std::shared_ptr<IThreadable>> s_list;
};

}  // namespace FrameWork::JobSystem
