#pragma once
#include <functional>
#include <memory>

#include "content/AssetBundleVersionInfo.h"
#include "update/SimpleWebRequest.h"

namespace FrameWork {

// Hands over version data read in the new layout. A body that does not
// read takes the failure path: empty records delivered as success would
// let a sync delete every downloaded bundle of the package.
class VersionDataFileWebRequest : public SimpleWebRequest {
public:
    using DoneFn = std::function<void(const std::shared_ptr<AssetBundleVersionInfo>&)>;
    using FailedFn = std::function<void()>;

    void Run(const std::string& url) override { RunOnLoader(url); }
    void InternalTaskDone(const DownFileInfoPtr& info) override;
    void InternalTaskFailed(const DownFileInfoPtr& info) override;

    const DoneFn& TaskDone() const { return m_taskDone; }
    void SetTaskDone(DoneFn fn) { m_taskDone = std::move(fn); }
    const FailedFn& TaskFailed() const { return m_taskFailed; }
    void SetTaskFailed(FailedFn fn) { m_taskFailed = std::move(fn); }

    // A fresh record read from `data`, or null when it does not read.
    static std::shared_ptr<AssetBundleVersionInfo> Read(const std::string& data);

private:
    DoneFn m_taskDone;
    FailedFn m_taskFailed;
};

}  // namespace FrameWork
