#pragma once
#include "update/IDownloadChecker.h"

namespace FrameWork::HttpDownLoad {

// Checks a file download against the bundle record that the version
// registry holds for its TrimmedPath. Runs on download workers: the record's
// fields are copied under the catalogue lock and the file is looked at (and
// hashed) outside it.
class DownloadCheckAssetBundle : public IDownloadChecker {
public:
    // False for a null record or an unknown bundle; otherwise whether the
    // record counts the bundle as present.
    bool CheckFileCompleted(DownloadInfo* info) override;
    // False for a null record or an unknown bundle (ContentLength unchanged);
    // otherwise ContentLength = the declared length when above 0, else the
    // record's size, and the answer is whether it equals the record's size.
    bool SetContentLength(DownloadInfo* info, int64_t declared) override;
};

}  // namespace FrameWork::HttpDownLoad
