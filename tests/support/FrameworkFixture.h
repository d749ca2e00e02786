#pragma once
// Framework-level set-up shared by the suites above the platform: header-only,
// so the platform suites link the support library without framework.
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

// The path tool's static layout back to a fresh process's (empty).
inline void ResetPaths() {
    using P = FrameWork::PathTool;
    for (auto* s : {&P::StreamAssetBuildPath, &P::AssetBundleBuildPath, &P::PlatformDownLoadPath,
                    &P::m_AssetDataPath, &P::m_AssetFrameWorkPath, &P::m_AssetAppPath,
                    &P::m_EditorAssetDataPath, &P::m_kivoStoragePath, &P::_persistentDataPath})
        s->clear();
}

// `config` installed as the game's configuration and the folder layout laid
// out from it over the current host's device folders.
inline void InstallConfig(const std::shared_ptr<FrameWork::FrameWorkConfig>& config) {
    FrameWork::GameConfig::InitGameConfig(config);
    FrameWork::PathTool::InitPathTool(*config);
}

// What a framework-level test leaves behind, put back: the activity, the
// configuration, the packaged-file build type and the layout.
inline void ClearFramework() {
    android::JavaBridge::Clear();
    FrameWork::GameConfig::InitGameConfig(nullptr);
    FrameWork::FileHelper::buildType = FrameWork::ApkBuildType::Normal;
    ResetPaths();
}

// A host with its own device folder, a configuration (set up by Configure)
// installed and the folder layout laid out; all of it cleared afterwards.
class FrameworkFixture : public ::testing::Test {
protected:
    explicit FrameworkFixture(std::string tag = "framework") : m_tag(std::move(tag)) {}

    void SetUp() override {
        ResetPaths();
        driver = std::make_unique<HostDriver>(m_tag);
        config = std::make_shared<FrameWork::FrameWorkConfig>();
        Configure(*config);
        InstallConfig(config);
    }
    void TearDown() override {
        android::JavaBridge::Clear();
        driver.reset();
        ClearFramework();
    }
    // The configuration's fields before the layout is laid out from it.
    virtual void Configure(FrameWork::FrameWorkConfig& /*config*/) {}

    host::Host& Host() { return driver->Host(); }
    const host::DeviceInfo& Device() const { return driver->Host().Settings().device; }

    std::unique_ptr<HostDriver> driver;
    std::shared_ptr<FrameWork::FrameWorkConfig> config;

private:
    std::string m_tag;
};

// The same with the app's folder named "Game" and the framework's
// "FrameWork", for the suites that check the layout under them.
class NamedLayoutFixture : public FrameworkFixture {
protected:
    NamedLayoutFixture() : FrameworkFixture("paths") {}
    void Configure(FrameWork::FrameWorkConfig& c) override {
        c.AppName = "Game";
        c.FrameWorkPath = "FrameWork";
    }
};

}  // namespace testsupport
