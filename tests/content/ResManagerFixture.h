#pragma once
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CatalogueFixture.h"
#include "content/AssetBundleCacheCenter.h"
#include "content/AssetBundleFactory.h"
#include "content/AssetBundleResManager.h"
#include "content/CatalogueLock.h"
#include "content/MemberAssetBundleCache.h"
#include "framework/SimplePool.h"
#include "content/ResManager.h"
#include "framework/LogCapture.h"
#include "platform/host/AssetBundle.h"
#include "render/DeviceManager.h"

namespace contenttest {

// Packed content on a real device folder, the catalogue over it and a
// started resource manager. The standard content is one main package:
//   ui/x.bndl  (UI/X/x.txt, UI/X/w.txt)  depends on ui/d.bndl
//   ui/d.bndl  (UI/D/d.txt)
//   ui/e.bndl  (UI/E/e.txt)
//   ui/y.bndl  (UI/Y/y.txt)           depends on ui/d.bndl and ui/e.bndl
class ResManagerFixture : public CatalogueFixture {
protected:
    using Bundle = std::shared_ptr<FrameWork::NativeAssetBundle>;

    void TearDown() override {
        FrameWork::ResManager::SetInstance(nullptr);
        FrameWork::DeviceManager::SetInstance(nullptr);
        res = nullptr;
        devices.clear();
        CatalogueFixture::TearDown();
    }

    static nlohmann::json StandardPackage() {
        return {{"path", "/"},
                {"dependencies", {{"ui/x.bndl", {"ui/d.bndl"}}, {"ui/y.bndl", {"ui/d.bndl", "ui/e.bndl"}}}}};
    }
    using Files = std::vector<std::pair<std::string, std::string>>;
    // Packs the standard files (plus `extra`) with the main package's entry
    // `package` into the packaged root, starts the catalogue over it and the
    // resource manager.
    FrameWork::ResManager* Start(const nlohmann::json& package = StandardPackage(), const Files& extra = {}) {
        return StartPackages(nlohmann::json::array({package}), extra);
    }
    FrameWork::ResManager* StartPackages(const nlohmann::json& packages, const Files& extra = {}) {
        PackStandard(packages, extra);
        FrameWork::AssetBundleRouting::Instance().FirstInstall = true;
        EXPECT_EQ(StartCatalogue().error, "");
        res = StartResources();
        return res;
    }
    void PackStandard(const nlohmann::json& packages, const Files& extra = {}, const std::string& out = {},
                      const std::string& routing = "Local") {
        Files files = {{"UI/X/x.txt", "x"},
                       {"UI/X/w.txt", "w"},
                       {"UI/D/d.txt", "d"},
                       {"UI/E/e.txt", "e"},
                       {"UI/Y/y.txt", "y"}};
        files.insert(files.end(), extra.begin(), extra.end());
        Pack(MakeSource("res" + std::to_string(++m_packs), files), out.empty() ? PackagedRoot() : out,
             {{"routing", routing}, {"packages", packages}});
    }
    // A device manager published with `quality` stored as the preference.
    void Device(FrameWork::ApplicationQuality quality) {
        Prefs().SetInt(FrameWork::DeviceManager::QulityKey, static_cast<int>(quality));
        auto device = Host().CreateObject("Device")->AddComponent<FrameWork::DeviceManager>();
        FrameWork::DeviceManager::SetInstance(device.get());
        devices.push_back(device);
    }

    FrameWork::AssetBundleResManager& Back() {
        return *static_cast<FrameWork::AssetBundleResManager*>(res->ResImp());
    }
    FrameWork::AssetBundleFactory& Factory() { return *Back().Factory(); }
    FrameWork::AssetBundleCacheCenter& Center() { return Factory().CacheCenter; }
    Bundle Held(const std::string& name) { return Center().GetAssetBundleWithOutReference(name); }
    int Count(const std::string& name) {
        auto held = Held(name);
        return held ? held->ReferenceCount() : -1000;
    }
    // Which cache holds the bundle: "Inside", "Default", "References",
    // "ReadyToUnLoad", or "" when none does.
    std::string CacheOf(const std::string& name) {
        static const char* const kNames[] = {"Inside", "Default", "References", "ReadyToUnLoad"};
        const auto& caches = Center().HitInternalCaches();
        for (size_t i = 0; i < caches.size(); ++i)
            for (const auto& held : caches[i]->LoadedAssetBundles())
                if (held->Name() == name) return kNames[i];
        return "";
    }
    std::string PathOf(const std::string& bundle) const { return PackagedRoot() + "/" + bundle; }
    size_t FileLoads(const std::string& bundle) { return BundleLoads(PathOf(bundle)); }
    size_t Unloads(const std::string& bundle, bool withObjects) {
        size_t n = 0;
        for (const auto& r : Host().Records().OfKind("bundle.unload"))
            n += r.what == PathOf(bundle) && r.detail == (withObjects ? "true" : "false");
        return n;
    }
    FrameWork::AssetInfo Info(const std::string& path) { return *res->GetAssetInfo(path); }
    // The after-frame tick, by way of a whole frame.
    void Frame(int frames = 1) { driver->PumpFrames(frames); }

    FrameWork::ResManager* res = nullptr;
    std::vector<std::shared_ptr<FrameWork::DeviceManager>> devices;
    testsupport::LogCapture logs;

private:
    int m_packs = 0;
};

}  // namespace contenttest
