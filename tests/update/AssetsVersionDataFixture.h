#pragma once
#include <map>
#include <memory>
#include <string>

#include "VersionDiffFixture.h"
#include "update/AssetsVersionData.h"

namespace updatetest {

using FrameWork::AssetsVersionData;

// Packed content in the download folder, the catalogue over it and a
// started resource manager:
//   "/":     ui/x.bndl (UI/X/x.txt) depends on ui/d.bndl; ui/d.bndl (UI/D/d.txt);
//            ui/e.bndl (UI/E/e.txt); ui/y.bndl (UI/Y/y.txt) depends on ui/d.bndl and ui/e.bndl
//   "/dlc1": dlc1/story.bndl (dlc1/story/a.txt), downloaded package
class AssetsVersionDataTest : public VersionDiffFixture {
protected:
    void SetUp() override {
        VersionDiffFixture::SetUp();
        Pack(MakeSource("assets", {{"UI/X/x.txt", "x"},
                                   {"UI/D/d.txt", "d"},
                                   {"UI/E/e.txt", "e"},
                                   {"UI/Y/y.txt", "y"},
                                   {"dlc1/story/a.txt", "a"}}),
             DownloadRoot(),
             {{"routing", "Update"},
              {"packages",
               {{{"path", "/"},
                 {"dependencies", {{"ui/x.bndl", {"ui/d.bndl"}}, {"ui/y.bndl", {"ui/d.bndl", "ui/e.bndl"}}}}},
                {{"path", "/dlc1"}, {"builtin", false}}}}});
        LoadCatalogue();
        for (const char* name : {"ui/x.bndl", "ui/d.bndl", "ui/e.bndl", "ui/y.bndl", "dlc1/story.bndl"})
            original[name] = testsupport::ReadFile(Downloaded(name));
        res = StartResources();
        save = FrameWork::PathTool::PackageDownloadPath("7");
    }
    void Damage(const std::string& name) { Write(Downloaded(name), "cut"); }
    void Remove(const std::string& name) { fs::remove(Downloaded(name)); }
    // The verified download of `name` in the save folder.
    void Fetched(const std::string& name) { Write(save + "/" + name, original.at(name)); }
    bool Restored(const std::string& name) {
        return testsupport::ReadFile(Downloaded(name)) == original.at(name);
    }
    static VersionPtr Registered(const std::string& package) {
        return AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo(package);
    }
    static uint32_t SizeOf(const std::string& name) {
        return AssetBundleVersionControl::Instance().GetAssetBundleInfo(name)->size;
    }
    std::shared_ptr<AssetsVersionData> ForAssets(const std::string& table) {
        return Helper::GetAssetVersionData(LuaRef(table));
    }

    FrameWork::ResManager* res = nullptr;
    std::map<std::string, std::string> original;
    std::string save;
};

}  // namespace updatetest
