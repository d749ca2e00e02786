/*
 * Keeps the job sources in registration order and, on each dispatch, passes one job from each
 * non-null source to the scheduler.
 */
#include "framework/JobSystemCore.h"

#include <algorithm>

#include "framework/JobUtility.h"

namespace FrameWork::JobSystem {

void JobSystemCore::Register(std::shared_ptr<IThreadable> component) {
    s_list.push_back(std::move(component));
}

void JobSystemCore::Unregister(const IThreadable* component) {
    auto it = std::find_if(s_list.begin(), s_list.end(), [&](const auto& c) { return c.get() == component; });
    // Only one entry goes, so a source registered twice still gives one job per dispatch.
    if (it != s_list.end()) s_list.erase(it);
}

void JobSystemCore::DispatchJobs() {
    // A copy: a source's Job() may register or unregister others.
    auto sources = s_list;
    for (const auto& component : sources)
        if (component) JobUtility::EnqueueJobOnMostFree(component->Job());
}

void JobSystemCore::Clear() {
    s_list.clear();
}

}  // namespace FrameWork::JobSystem
