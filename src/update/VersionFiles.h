#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "content/AssetBundleInfo.h"

namespace FrameWork {

// The file paths the update operations derive from version data, and the
// file checks they share. Bundle names and package paths come from
// downloaded data or from the scripts, so every join is checked: a name
// that would leave its folder raises UnsafePathError instead of reaching a
// delete or a move.
class VersionFiles {
public:
    // The download folder joined with a bundle name.
    static std::string DownloadFile(std::string_view name);
    // The temporary download folder, then `tag`, then the bundle name.
    static std::string TempFile(std::string_view tag, std::string_view name);
    // The folder of a package below the download folder: the download
    // folder itself for "/", the folder named by the package path's
    // segments otherwise. Anything but "/" or '/' followed by plain segments
    // is refused.
    static std::string PackageFolder(std::string_view dataPath);

    // Whether a folder the scripts name may be deleted with everything in
    // it: it must lie below the persistent data folder and must neither be
    // nor hold the download folder.
    static bool DisposableFolder(const std::string& folder);

    // CheckInPath of the record's copy at `tag` below the temporary folder;
    // an error (an unsafe name, an unreadable file) counts as no copy.
    static bool TempCopyIntact(const AssetBundleInfo& record, std::string_view tag);
    // VerifyIntegrity, with an error while checking counted as damaged.
    static bool Intact(const AssetBundleInfo& record, const AssetBundleInfo* compare);

    // The record behind a pointer taken from version data; a null one is an
    // internal error.
    static const AssetBundleInfo& Record(const std::shared_ptr<AssetBundleInfo>& record);

private:
    static const std::string& DownloadRoot();
};

}  // namespace FrameWork
