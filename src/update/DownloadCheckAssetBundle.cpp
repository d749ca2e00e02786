/*
 * Answers whether a bundle download is complete and whether its length fits, by looking up the
 * registry record for the file's TrimmedPath and judging from a private copy of it.
 */
#include "update/DownloadCheckAssetBundle.h"

#include <optional>
#include <stdexcept>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionControl.h"
#include "content/CatalogueLock.h"
#include "update/DownloadInfoFile.h"

namespace FrameWork::HttpDownLoad {

namespace {

// The bundle's record as it stands now, copied out of the registry.
std::optional<AssetBundleInfo> RecordOf(const DownloadInfoFile& info) {
    auto shared = AssetBundleVersionControl::Instance().GetAssetBundleInfo(info.TrimmedPath);
    if (!shared) return std::nullopt;
    auto guard = CatalogueLock::Read();
    // The returned copy is built before the guard is released, so its fields belong together.
    return *shared;
}

}  // namespace

bool DownloadCheckAssetBundle::CheckFileCompleted(DownloadInfo* info) {
    if (!info) return false;
    auto* file = dynamic_cast<DownloadInfoFile*>(info);
    // A null info is an ordinary false, but an info of another type is a caller's mistake and
    // throws.
    if (!file) throw std::invalid_argument("check assetBundle: download file info is null.");
    auto record = RecordOf(*file);
    return record && record->IsExist();
}

bool DownloadCheckAssetBundle::SetContentLength(DownloadInfo* info, int64_t declared) {
    if (!info) return false;
    auto* file = dynamic_cast<DownloadInfoFile*>(info);
    if (!file)
        throw std::invalid_argument(
            "CheckRemoteContentLength check assetBundle: download file info is null.");
    auto record = RecordOf(*file);
    if (!record) return false;
    // With a record size of 500, a declared 0 or -1 stores 500 and returns true; a declared 480
    // stores 480 and returns false.
    const uint64_t length = declared > 0 ? static_cast<uint64_t>(declared) : record->size;
    info->ContentLength = length;
    return length == record->size;
}

}  // namespace FrameWork::HttpDownLoad
