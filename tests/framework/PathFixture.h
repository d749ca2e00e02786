/*
 * Gives path tests a fresh host and configuration for each test and computes PathTool's static
 * folder fields from them. Teardown undoes the process-wide state, so that no test sees folders
 * left by another.
 */
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/FileHelper.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "platform/android/FakeActivity.h"
#include "platform/android/JavaBridge.h"
#include "support/HostDriver.h"

namespace testsupport {

// A host with its own device folders, a configuration installed and the
// folder layout laid out; the static layout is cleared again afterwards.
class PathFixture : public ::testing::Test {
public:
    // Needs no fixture object, so a test that has no host can also call it to start from empty
    // fields.
    static void Reset() {
        using P = FrameWork::PathTool;
        for (auto* s : {&P::StreamAssetBuildPath, &P::AssetBundleBuildPath, &P::PlatformDownLoadPath,
                        &P::m_AssetDataPath, &P::m_AssetFrameWorkPath, &P::m_AssetAppPath,
                        &P::m_EditorAssetDataPath, &P::m_kivoStoragePath, &P::_persistentDataPath})
            s->clear();
    }

protected:
    void SetUp() override {
        Reset();
        // The host must exist before InitPathTool runs, because the folders are derived from its
        // device settings.
        driver = std::make_unique<HostDriver>("paths");
        config = std::make_shared<FrameWork::FrameWorkConfig>();
        config->AppName = "Game";
        config->FrameWorkPath = "FrameWork";
        FrameWork::GameConfig::InitGameConfig(config);
        FrameWork::PathTool::InitPathTool(*config);
    }
    void TearDown() override {
        android::JavaBridge::Clear();
        FrameWork::GameConfig::InitGameConfig(nullptr);
        // A static of its own, not part of the configuration, so dropping the configuration would
        // not restore it.
        FrameWork::FileHelper::buildType = FrameWork::ApkBuildType::Normal;
        driver.reset();
        Reset();
    }
    // The reference is valid only until TearDown destroys the driver.
    const host::DeviceInfo& Device() const { return driver->Host().Settings().device; }

    std::unique_ptr<HostDriver> driver;
    std::shared_ptr<FrameWork::FrameWorkConfig> config;
};

}  // namespace testsupport
