#pragma once
#include <functional>
#include <string>

#include "update/SimpleWebRequest.h"

namespace FrameWork {

// Hands over the body as UTF-8 text (invalid sequences as U+FFFD).
class TextWebRequest : public SimpleWebRequest {
public:
    using DoneFn = std::function<void(const std::string&)>;
    using FailedFn = std::function<void()>;

    void Run(const std::string& url) override { RunOnLoader(url); }
    void InternalTaskDone(const DownFileInfoPtr& info) override;
    void InternalTaskFailed(const DownFileInfoPtr& info) override;

    const DoneFn& TaskDone() const { return m_taskDone; }
    const FailedFn& TaskFailed() const { return m_taskFailed; }

private:
    DoneFn m_taskDone;
    FailedFn m_taskFailed;
};

}  // namespace FrameWork
