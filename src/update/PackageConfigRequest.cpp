/*
 * Turns a response body into a new AssetPackageConfig; when Deserialize rejects the body, Read
 * gives null and Decode nullopt, which ParsedWebRequest treats as a failed request.
 */
#include "update/PackageConfigRequest.h"

namespace FrameWork {

std::shared_ptr<AssetPackageConfig> PackageConfigRequest::Read(const std::string& data) {
    auto config = std::make_shared<AssetPackageConfig>();
    return config->Deserialize(std::string_view(data)) ? config : nullptr;
}

std::optional<std::shared_ptr<AssetPackageConfig>> PackageConfigRequest::Decode(
    const std::string& data) const {
    auto config = Read(data);
    return config ? std::optional(config) : std::nullopt;
}

}  // namespace FrameWork
