/*
 * Turns a response body into version data, and an unreadable body into no result.
 */
#include "update/VersionDataFileWebRequest.h"

namespace FrameWork {

std::shared_ptr<AssetBundleVersionInfo> VersionDataFileWebRequest::Read(const std::string& data) {
    auto version = std::make_shared<AssetBundleVersionInfo>();
    // A record whose reading failed is dropped, so a partly filled one is not handed out.
    return version->DeserializeNew(std::string_view(data)) ? version : nullptr;
}

std::optional<std::shared_ptr<AssetBundleVersionInfo>> VersionDataFileWebRequest::Decode(
    const std::string& data) const {
    auto version = Read(data);
    // Null must become nullopt: an optional holding a null pointer would still count as a decoded
    // value.
    return version ? std::optional(version) : std::nullopt;
}

}  // namespace FrameWork
