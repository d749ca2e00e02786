#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/AssetBundleInfo.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/CatalogueLock.h"
#include "framework/PathTool.h"
#include "support/HostDriver.h"
#include "support/LoopbackHttpServer.h"
#include "update/DownloadConfig.h"
#include "update/DownloadHost.h"
#include "update/DownloadWorker.h"
#include "update/OneThreadSynchronizationContext.h"

namespace updatetest {

using namespace std::chrono_literals;
using FrameWork::DownloadHost;
using FrameWork::HttpDownLoad::DownloadConfig;
using FrameWork::HttpDownLoad::OneThreadSynchronizationContext;
using testsupport::HttpBehaviour;
using testsupport::LoopbackHttpServer;

inline double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs what the workers posted, as the download host's frame would.
inline void Drain() {
    OneThreadSynchronizationContext::Instance().Update();
}

// Drains until `done` answers true; false after `timeout`.
inline bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
}

inline std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), dir).string());
    return out;
}

inline std::string ReadAll(const std::string& path) {
    std::string out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}

// A loopback server, a scratch folder, the settings back at their initial
// values, and no limiter, queue entry or worker left for the next test.
class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        DownloadConfig::Restore();
        dir = testsupport::MakeTempDir("update");
        FrameWork::PathTool::PlatformDownLoadPath = dir + "/download/";
        bundles = std::make_shared<FrameWork::AssetBundleVersionInfo::RecordDictionary>();
        FrameWork::AssetBundleVersionControl::Instance().IndexAssetBundleInfoData("update-tests", bundles);
    }
    // A downloaded bundle's record in the version registry, as the list
    // downloads check them.
    std::shared_ptr<FrameWork::AssetBundleInfo> RegisterBundle(const std::string& name,
                                                               const std::string& body) {
        auto info = std::make_shared<FrameWork::AssetBundleInfo>();
        info->assetBundleName = name;
        info->size = static_cast<uint32_t>(body.size());
        info->md5key = LoopbackHttpServer::Md5Hex(body);
        info->Rounting = FrameWork::RountingType::Update;
        auto guard = FrameWork::CatalogueLock::Write();
        bundles->Set(name, info);
        return info;
    }
    void TearDown() override {
        server.Stop();
        FrameWork::HttpDownLoad::DownloadWorker::JoinRetired();
        DownloadHost::CancelAllTask();
        DownloadHost::SpeedLimitDispose();
        Drain();
        DownloadConfig::Restore();
        // The registry is process-wide: left indexed, this test's bundles
        // would answer a later test's look-ups by name.
        FrameWork::AssetBundleVersionControl::Instance().IndexAssetBundleInfoData("update-tests", nullptr);
    }

    LoopbackHttpServer server;
    std::string dir;
    std::shared_ptr<FrameWork::AssetBundleVersionInfo::RecordDictionary> bundles;
};

}  // namespace updatetest
