#pragma once
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "content/ContentFixture.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/ResManager.h"
#include "framework/FileHelper.h"
#include "framework/LogCapture.h"
#include "framework/PathTool.h"
#include "platform/lua/State.h"
#include "support/BundleBuilder.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/VersionDiffFile.h"

namespace updatetest {

namespace fs = std::filesystem;
using FrameWork::AssetBundleInfo;
using FrameWork::AssetBundleVersionControl;
using FrameWork::AssetBundleVersionInfo;
using FrameWork::RountingType;
using Helper = FrameWork::AssetBundleVersionControlHelper;
using Record = std::shared_ptr<AssetBundleInfo>;
using VersionPtr = std::shared_ptr<AssetBundleVersionInfo>;

// The content tests' device (packaged root and download folder, a
// configuration whose version data is named, the non-fatal reports
// recorded) with what the update operations need on top: the temporary
// download folder, records built from real bundle bytes, a configuration put
// in use, a started resource manager and a Lua state for the script-array
// forms.
class VersionDiffFixture : public contenttest::ContentFixture {
protected:
    void TearDown() override {
        lua.reset();
        FrameWork::ResManager::SetInstance(nullptr);
        ContentFixture::TearDown();
    }

    std::string Downloaded(const std::string& name) const {
        return FrameWork::PathTool::CombineDownLoadPath(name);
    }
    std::string Temp(const std::string& tag, const std::string& name) const {
        return FrameWork::PathTool::TempDownLoadPath() + "/" + tag + "/" + name;
    }
    std::string Scratch(const std::string& name) const { return Folder() + "/" + name; }

    // A zip bundle holding one text asset with `content`.
    static std::string BundleBytes(const std::string& content) {
        return testsupport::BundleBuilder().Add("content.txt", content).Bytes();
    }
    static bool Exists(const std::string& path) { return fs::exists(path); }

    // A record describing `bytes` as the bundle `name`.
    static Record MakeRecord(const std::string& name, const std::string& bytes, RountingType routing) {
        auto record = std::make_shared<AssetBundleInfo>();
        record->assetBundleName = name;
        record->size = static_cast<uint32_t>(bytes.size());
        record->md5key = Md5(bytes);
        record->Rounting = routing;
        return record;
    }
    static std::string Md5(const std::string& bytes) {
        std::string path = testsupport::MakeTempDir("md5") + "/bytes";
        Write(path, bytes);
        return FrameWork::FileHelper::md5file(path);
    }
    // Version data of `package` holding copies of `records` (copies, so the
    // two sides of a diff never share a record unless a test says so).
    static VersionPtr MakeVersion(const std::string& package, std::initializer_list<Record> records) {
        auto version = std::make_shared<AssetBundleVersionInfo>(package);
        version->m_PackVersion = "1.0.0";
        version->m_PathVersion = "1";
        for (const auto& record : records) {
            auto copy = std::make_shared<AssetBundleInfo>(*record);
            version->Infos()->Add(copy->assetBundleName, copy);
        }
        version->filecount = static_cast<int32_t>(version->Infos()->Count());
        return version;
    }
    static std::vector<std::string> Names(const std::shared_ptr<FrameWork::VersionDiffFile>& diff) {
        std::vector<std::string> names;
        if (!diff || !diff->Files()) return names;
        for (const auto& record : *diff->Files()) names.push_back(record->assetBundleName);
        return names;
    }
    static std::vector<std::string> Names(
        const std::shared_ptr<FrameWork::VersionDiffFile::BundleList>& list) {
        std::vector<std::string> names;
        if (list)
            for (const auto& record : *list) names.push_back(record->assetBundleName);
        return names;
    }

    // A split-package configuration of `packages` (data path, built-in) put
    // in use, without version data.
    void UseConfig(const std::vector<std::pair<std::string, bool>>& packages) {
        auto packageConfig = std::make_shared<FrameWork::AssetPackageConfig>();
        packageConfig->AssetPackagePaths.emplace();
        packageConfig->AssetPackageItems.emplace();
        for (const auto& [path, builtin] : packages) {
            auto entry = std::make_shared<FrameWork::AssetPackagePath>();
            entry->SetPackagePath(path);
            entry->Builtin = builtin;
            packageConfig->AssetPackagePaths->Add(path, entry);
        }
        auto& registry = AssetBundleVersionControl::Instance();
        for (const auto& path : RegisteredPaths()) registry.RemoveAssetBunldeVersionInfo(path);
        registry.OverridePackageConfig(packageConfig);
    }
    // Registers `version` under its package path.
    static void Register(const VersionPtr& version) {
        AssetBundleVersionControl::Instance().LoadAssetBundlerVersionInfo(version->PackagePathName, version);
    }
    static std::vector<std::string> RegisteredPaths() {
        std::vector<std::string> paths;
        for (const char* path : {"/", "/dlc1", "/dlc2", "/unlisted"})
            if (AssetBundleVersionControl::Instance().ContainAssetBundleVersionInfo(path))
                paths.push_back(path);
        return paths;
    }

    // Reloads the registry from the download folder's copies.
    static void LoadCatalogue() { AssetBundleVersionControl::Instance().Reset(); }
    // A started resource manager over the catalogue as it stands.
    FrameWork::ResManager* StartResources() {
        auto res = Host().CreateObject("ResManager")->AddComponent<FrameWork::ResManager>();
        FrameWork::ResManager::SetInstance(res.get());
        res->StartRoutine(res->Init());
        driver->PumpUntil([&] { return res->InitFinish; }, 10);
        driver->PumpFrames(1);
        return res.get();
    }

    bool Reported(const std::string& fragment) {
        for (const auto& text : Reports())
            if (text.find(fragment) != std::string::npos) return true;
        return false;
    }

    // A Lua value made by `expression`, as a reference.
    luab::Ref LuaRef(const std::string& expression) {
        return Lua().DoString("return " + expression).at(0).AsRef();
    }
    luab::State& Lua() {
        if (!lua) lua = std::make_unique<luab::State>();
        return *lua;
    }

    std::unique_ptr<luab::State> lua;
    testsupport::LogCapture logs;
};

}  // namespace updatetest
