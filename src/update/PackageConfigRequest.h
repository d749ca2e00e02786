#pragma once
#include <functional>
#include <memory>

#include "content/AssetPackageConfig.h"
#include "update/SimpleWebRequest.h"

namespace FrameWork {

// Hands over the split-package configuration; a body that does not read
// takes the failure path.
class PackageConfigRequest : public SimpleWebRequest {
public:
    using DoneFn = std::function<void(const std::shared_ptr<AssetPackageConfig>&)>;
    using FailedFn = std::function<void()>;

    void Run(const std::string& url) override { RunOnLoader(url); }
    void InternalTaskDone(const DownFileInfoPtr& info) override;
    void InternalTaskFailed(const DownFileInfoPtr& info) override;

    const DoneFn& TaskDone() const { return m_taskDone; }
    const FailedFn& TaskFailed() const { return m_taskFailed; }

    // A fresh configuration read from `data`, or null when it does not read.
    static std::shared_ptr<AssetPackageConfig> Read(const std::string& data);

private:
    DoneFn m_taskDone;
    FailedFn m_taskFailed;
};

}  // namespace FrameWork
