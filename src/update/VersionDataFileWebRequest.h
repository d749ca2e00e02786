#pragma once
#include <memory>

#include "content/AssetBundleVersionInfo.h"
#include "update/ParsedWebRequest.h"

namespace FrameWork {

// Hands over version data read in the new layout. A body that does not
// read takes the failure path: empty records delivered as success would
// let a sync delete every downloaded bundle of the package.
class VersionDataFileWebRequest : public ParsedWebRequest<std::shared_ptr<AssetBundleVersionInfo>> {
public:
    void SetTaskDone(DoneFn fn) { m_taskDone = std::move(fn); }
    void SetTaskFailed(FailedFn fn) { m_taskFailed = std::move(fn); }

    // A fresh record read from `data`, or null when it does not read.
    static std::shared_ptr<AssetBundleVersionInfo> Read(const std::string& data);

protected:
    std::optional<std::shared_ptr<AssetBundleVersionInfo>> Decode(const std::string& data) const override;
};

}  // namespace FrameWork
