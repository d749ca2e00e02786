#pragma once
#include <memory>

#include "content/AssetPackageConfig.h"
#include "update/ListParsedWebRequest.h"

namespace FrameWork {

// The split-package configuration fetched on a web-request download list.
class WebPackageConfigRequest : public ListParsedWebRequest<std::shared_ptr<AssetPackageConfig>> {
protected:
    std::optional<std::shared_ptr<AssetPackageConfig>> Decode(const std::string& data) const override;
};

}  // namespace FrameWork
