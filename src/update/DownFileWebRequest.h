/*
 * Declares a web request that runs its URL on a loader and receives the outcome in two overrides,
 * which pass the record on to C++ and script callbacks.
 */
#pragma once
#include <functional>

#include "update/SimpleWebRequest.h"

namespace FrameWork {

// Hands over the raw record; its bytes are in Data, unchecked.
class DownFileWebRequest : public SimpleWebRequest {
public:
    using DoneFn = std::function<void(const DownFileInfoPtr&)>;
    using FailedFn = std::function<void(const DownFileInfoPtr&)>;

    void Run(const std::string& url) override { RunOnLoader(url); }
    void InternalTaskDone(const DownFileInfoPtr& info) override;
    void InternalTaskFailed(const DownFileInfoPtr& info) override;

    // Either function may be empty, so test it before calling.
    const DoneFn& TaskDone() const { return m_taskDone; }
    const FailedFn& TaskFailed() const { return m_taskFailed; }

private:
    DoneFn m_taskDone;
    FailedFn m_taskFailed;
};

}  // namespace FrameWork
