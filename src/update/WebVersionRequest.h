#pragma once
#include <memory>

#include "content/AssetBundleVersionInfo.h"
#include "update/ListParsedWebRequest.h"

namespace FrameWork {

// Version data (new layout) fetched on a web-request download list.
class WebVersionRequest : public ListParsedWebRequest<std::shared_ptr<AssetBundleVersionInfo>> {
protected:
    std::optional<std::shared_ptr<AssetBundleVersionInfo>> Decode(const std::string& data) const override;
};

}  // namespace FrameWork
