/*
 * Collects a response body in memory and hands it to the record once the read has reached its end.
 * An attempt that fails or throws leaves the record's Buffer and DownloadedLength as they were.
 */
#include "update/DownloaderData.h"

#include <stdexcept>
#include <string>

#include "framework/LMDebuger.h"
#include "update/DownloadConfig.h"
#include "update/DownloadInfoData.h"
#include "update/HttpPullClient.h"

namespace FrameWork::HttpDownLoad {

DownloadState DownloaderData::InternalDownload(HttpPullClient& body) {
    auto* info = dynamic_cast<DownloadInfoData*>(DownloadInfo.get());
    if (!info) throw std::invalid_argument("download data info is null.");
    const int64_t cap = DownloadConfig::MaxDataSize.load();
    if (body.DeclaredLength() > cap) {
        LMDebuger::LogWarning("download data too large (" + std::to_string(body.DeclaredLength()) +
                                  " bytes): " + info->ToString(),
                              LoggeTag::FRAMEWORK);
        return DownloadState::DownloadFailed;
    }
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const size_t n = body.Read(chunk, sizeof chunk);
        if (n == 0) break;
        // The declared length may be missing, so the bytes received are counted too. Checking
        // before the append keeps the text within the cap; a body of exactly cap bytes still
        // passes.
        if (static_cast<int64_t>(bytes.size() + n) > cap) {
            LMDebuger::LogWarning(
                "download data above " + std::to_string(cap) + " bytes: " + info->ToString(),
                LoggeTag::FRAMEWORK);
            return DownloadState::DownloadFailed;
        }
        bytes.append(chunk, n);
    }
    // Download compares this with ContentLength, which is how a short body is noticed.
    info->DownloadedLength = bytes.size();
    info->Buffer = std::move(bytes);
    return DownloadState::DownloadComplete;
}

}  // namespace FrameWork::HttpDownLoad
