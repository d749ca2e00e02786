#pragma once
// What the download benchmarks share: the bundle records a threaded list
// checks against, and one list run to its end from the calling thread, the
// way the host's frame would, timed.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/CatalogueLock.h"
#include "update/DownloadInfo.h"
#include "update/DownloadListCallback.h"
#include "update/DownloaderList.h"
#include "update/OneThreadSynchronizationContext.h"

namespace benchsupport {

struct ListRun {
    bool ok = false;
    double seconds = 0;
};

inline ListRun RunThreadedList(
    const std::vector<std::shared_ptr<FrameWork::HttpDownLoad::DownloadInfo>>& records, int parallel) {
    using namespace FrameWork::HttpDownLoad;
    ListRun run;
    bool ended = false;
    auto callback = std::make_shared<DownloadListCallback>(nullptr, nullptr, [&](bool state) {
        ended = true;
        run.ok = state;
    });
    const auto start = std::chrono::steady_clock::now();
    DownloaderList list(records, callback, nullptr, parallel);
    while (!ended) {
        list.ThreadHeartbeat();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        OneThreadSynchronizationContext::Instance().Update();
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// Indexes one "bench" package of downloaded bundles, all of one size and MD5:
// the threaded list checks each file against its bundle record, as in the game.
inline void IndexDownloadedBundles(const std::vector<std::string>& names, uint32_t size,
                                   const std::string& md5) {
    auto bundles = std::make_shared<FrameWork::AssetBundleVersionInfo::RecordDictionary>();
    for (const auto& name : names) {
        auto info = std::make_shared<FrameWork::AssetBundleInfo>();
        info->assetBundleName = name;
        info->size = size;
        info->md5key = md5;
        info->Rounting = FrameWork::RountingType::Update;
        auto guard = FrameWork::CatalogueLock::Write();
        bundles->Set(info->assetBundleName, info);
    }
    FrameWork::AssetBundleVersionControl::Instance().IndexAssetBundleInfoData("bench", bundles);
}

}  // namespace benchsupport
