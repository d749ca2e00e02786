/*
 * Turns downloaded version data into an AssetBundleVersionInfo, giving an empty optional instead
 * of a null pointer when reading yields nothing.
 */
#include "update/WebVersionRequest.h"

#include "update/VersionDataFileWebRequest.h"

namespace FrameWork {

std::optional<std::shared_ptr<AssetBundleVersionInfo>> WebVersionRequest::Decode(
    const std::string& data) const {
    auto version = VersionDataFileWebRequest::Read(data);
    return version ? std::optional(version) : std::nullopt;
}

}  // namespace FrameWork
