/*
 * Builds small catalogues on the fake device and starts the content code over them. A test first
 * puts files in place, either by packing into the packaged or download root or by writing one
 * version file or a bare configuration, then calls StartCatalogue and, where it needs assets,
 * StartResources. The start calls read what lies on disk at that moment, so the files must come
 * first. Both go through Run of the base fixture, which pumps frames until the routine ends or the
 * frame limit is reached.
 */
#pragma once
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/AssetPackageConfig.h"
#include "content/ResManager.h"
#include "platform/host/Preferences.h"

namespace contenttest {

struct Versions {
    std::string core = "1.0.8";
    std::string resource = "12";
    int packageConfigVersion = 1;
};

// Packaged and downloaded catalogues written by the packer: three packages
// ("/", "/dlc1", "/dlc2") with one bundle each.
class CatalogueFixture : public ContentFixture {
protected:
    FrameWork::Tools::PackResult PackInto(const std::string& out, const Versions& v,
                                          const std::string& routing) {
        // The counter gives each pack its own source folder, so files of an earlier pack cannot
        // leak in: a packaged pack followed by a downloaded one uses the tags "Local1" and
        // "Update2".
        std::string source = MakeSource(routing + std::to_string(++m_sources),
                                        {{"UI/a.txt", "a"}, {"dlc1/x.txt", "x"}, {"dlc2/y.txt", "y"}});
        return Pack(
            source, out,
            {{"coreVersion", v.core},
             {"resourceVersion", v.resource},
             {"packageConfigVersion", v.packageConfigVersion},
             {"routing", routing},
             {"packages", {{{"path", "/"}}, {{"path", "/dlc1"}, {"version", 2}}, {{"path", "/dlc2"}}}}});
    }
    void PackPackaged(const Versions& v = Versions()) { PackInto(PackagedRoot(), v, "Local"); }
    void PackDownloaded(const Versions& v = Versions()) { PackInto(DownloadRoot(), v, "Update"); }

    // The package is given without its slash: "dlc1" yields
    // "/assetconfig/new_versiondata_dlc1.bytes", and an empty name the main package's file.
    std::string VersionFile(const std::string& root, const std::string& package = "") const {
        return root + "/assetconfig/new_versiondata" + (package.empty() ? "" : "_" + package) + ".bytes";
    }
    std::string ConfigFile(const std::string& root) const { return root + "/assetconfig/splitPackage.data"; }

    // The main version data alone, for the install-state comparison.
    static void WriteMain(const std::string& root, const std::string& core, const std::string& resource) {
        FrameWork::AssetBundleVersionInfo info("/");
        info.m_PackVersion = core;
        info.m_PathVersion = resource;
        ASSERT_TRUE(info.SerializeNew(root + "/assetconfig/versiondata.bytes", true));
    }

    // An empty registry over a configuration of `paths` (written as the
    // packaged copy; no version data anywhere).
    void CleanRegistry(const std::vector<std::string>& paths = {"/"}) {
        FrameWork::AssetPackageConfig config;
        // Both containers must exist before the loop, which reaches through the first one to add
        // entries.
        config.AssetPackagePaths.emplace();
        config.AssetPackageItems.emplace();
        for (const auto& path : paths) {
            auto entry = std::make_shared<FrameWork::AssetPackagePath>();
            entry->SetPackagePath(path);
            config.AssetPackagePaths->Add(path, entry);
        }
        config.Serialize(ConfigFile(PackagedRoot()));
        // Removed before the reset, so a downloaded configuration left by an earlier pack cannot
        // stand beside the packaged one.
        fs::remove(ConfigFile(DownloadRoot()));
        FrameWork::AssetBundleVersionControl::Instance().Reset();
    }

    host::Preferences& Prefs() { return Host().Prefs(); }

    // The resource manager, published and started over the catalogue as it
    // stands (its start loads every package's map).
    FrameWork::ResManager* StartResources() {
        auto res = Host().CreateObject("ResManager")->AddComponent<FrameWork::ResManager>();
        // Published before Init runs, so code that asks for the instance during the start finds
        // this one. The pointer returned below does not own the component.
        FrameWork::ResManager::SetInstance(res.get());
        auto run = Run([res] { return res->Init(); });
        EXPECT_EQ(run.error, "");
        return res.get();
    }
    size_t BundleLoads(const std::string& path) {
        size_t n = 0;
        // The comparison yields 0 or 1, so the sum counts loads whose full path is exactly this
        // one.
        for (const auto& r : Host().Records().OfKind("bundle.load")) n += r.what == path;
        return n;
    }

    // Values reported by the latest StartCatalogue, in order of arrival; each start clears them.
    std::vector<float> progress;
    RoutineRun StartCatalogue() {
        progress.clear();
        return Run([this] {
            return FrameWork::AssetBundleRouting::Instance().AsyInit(
                [this](float p) { progress.push_back(p); });
        });
    }

private:
    int m_sources = 0;
};

}  // namespace contenttest
