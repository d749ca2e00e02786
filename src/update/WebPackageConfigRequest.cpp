/*
 * Decodes the downloaded configuration through PackageConfigRequest::Read and turns a null result
 * into an empty optional.
 */
#include "update/WebPackageConfigRequest.h"

#include "update/PackageConfigRequest.h"

namespace FrameWork {

std::optional<std::shared_ptr<AssetPackageConfig>> WebPackageConfigRequest::Decode(
    const std::string& data) const {
    auto config = PackageConfigRequest::Read(data);
    return config ? std::optional(config) : std::nullopt;
}

}  // namespace FrameWork
