/*
 * Builds a complete device environment for a benchmark in one constructor call and takes it down
 * in the destructor. The constructor writes the given files to a source folder, packs them into
 * bundles, then runs the catalogue's and the resource manager's start-up routines to their end
 * through Run, so a caller can load at once. Game config, paths, routing and the manager instance
 * are process-wide state, so two of these objects alive together would overwrite each other's
 * setup.
 */
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ContentPacker.h"
#include "content/AssetBundleRouting.h"
#include "content/ResManager.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "platform/android/FakeActivity.h"
#include "platform/host/Component.h"
#include "support/BundleBuilder.h"
#include "support/HostDriver.h"

namespace benchsupport {

// A device folder with packed content, the catalogue started over it and a
// started resource manager: what the resource benchmarks load from.
class ResBenchContent {
public:
    using Files = std::vector<std::pair<std::string, std::string>>;

    // `routing` "Local" packs into the packaged root, "Update" into the
    // download folder (over an identical packaged copy).
    ResBenchContent(const Files& files, const nlohmann::json& packages, const std::string& routing = "Local")
        : driver(std::make_unique<testsupport::HostDriver>("bench-res")),
          config(std::make_shared<FrameWork::FrameWorkConfig>()) {
        config->VersionDataFileName = "assetconfig/versiondata.bytes";
        config->DebugMode = false;
        config->HotUpdate = true;
        // The config fields are filled in before this call and InitPathTool, and the folders below
        // come from PathTool, so they can only be created afterwards.
        FrameWork::GameConfig::InitGameConfig(config);
        FrameWork::PathTool::InitPathTool(*config);
        std::filesystem::create_directories(FrameWork::PathTool::AssetBundleBuildPath);
        std::filesystem::create_directories(FrameWork::PathTool::DownLoadPath());
        android::FakeActivity::Install(driver->Host().Settings().device.streamingAssetsPath, "");

        const std::string source = driver->DeviceFolder() + "/source";
        for (const auto& [path, bytes] : files) testsupport::WriteFile(source + "/" + path, bytes);
        auto pack = [&](const std::string& out, const std::string& how) {
            FrameWork::Tools::ContentPacker::Pack(
                source, out,
                FrameWork::Tools::PackManifest::FromJson({{"routing", how}, {"packages", packages}}),
                *config);
        };
        pack(FrameWork::PathTool::AssetBundleBuildPath, "Local");
        // "Update" therefore packs the same source twice, the packaged copy first and then the
        // download folder.
        if (routing == "Update") pack(FrameWork::PathTool::DownLoadPath(), "Update");
        // False for "Update", true for any other routing; it has to be set before AsyInit runs
        // below.
        FrameWork::AssetBundleRouting::Instance().FirstInstall = routing != "Update";

        auto app = driver->Host().CreateObject("App");
        // The manager must exist before the catalogue starts, because Run starts even the
        // catalogue's routine on res.
        res = app->AddComponent<FrameWork::ResManager>();
        FrameWork::ResManager::SetInstance(res.get());
        Run(FrameWork::AssetBundleRouting::Instance().AsyInit([](float) {}));
        Run(res->Init());
    }
    // Declaring a destructor suppresses the implicit move, and the unique_ptr rules out copying,
    // so a function can return this type only as a freshly constructed temporary.
    ~ResBenchContent() {
        // The instance was set from a raw pointer, so it is cleared before res lets go of the
        // manager. The game config goes last, after the driver.
        FrameWork::ResManager::SetInstance(nullptr);
        res.reset();
        driver.reset();
        FrameWork::GameConfig::InitGameConfig(nullptr);
    }

    // Needs res to be set. The routine advances only while the driver pumps, so the call blocks
    // until the task has finished or the pump limit is reached.
    void Run(host::Routine routine) {
        auto task = res->StartRoutine(std::move(routine));
        driver->PumpUntil([&] { return task->Finished(); }, 100);
    }

    std::unique_ptr<testsupport::HostDriver> driver;
    std::shared_ptr<FrameWork::FrameWorkConfig> config;
    std::shared_ptr<FrameWork::ResManager> res;
};

}  // namespace benchsupport
