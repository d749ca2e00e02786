#pragma once
#include <memory>

#include "content/AssetPackageConfig.h"
#include "update/ParsedWebRequest.h"

namespace FrameWork {

// Hands over the split-package configuration; a body that does not read
// takes the failure path.
class PackageConfigRequest : public ParsedWebRequest<std::shared_ptr<AssetPackageConfig>> {
public:
    // A fresh configuration read from `data`, or null when it does not read.
    static std::shared_ptr<AssetPackageConfig> Read(const std::string& data);

protected:
    std::optional<std::shared_ptr<AssetPackageConfig>> Decode(const std::string& data) const override;
};

}  // namespace FrameWork
