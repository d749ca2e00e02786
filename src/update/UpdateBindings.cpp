/*
 * Makes the content-update types callable from Lua, mostly through thin adapters between script
 * values and native signatures: an absent text becomes an empty string, a Lua array becomes a
 * vector, and a missing list becomes nil. RegisterUpdateBindings is the entry point; it runs the
 * three registrars defined here and then four from other headers, all on the same state. Nothing
 * is held here between calls, as everything registered goes into the state passed in.
 */
#include "update/UpdateBindings.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/AssetsVersionData.h"
#include "update/HotUpdateBindings.h"
#include "update/HttpBindings.h"
#include "update/ThreadHttpBindings.h"
#include "update/VersionDiffFile.h"
#include "update/WebRequestBindings.h"

namespace FrameWork {

namespace {

using H = AssetBundleVersionControlHelper;
using VersionInfo = std::shared_ptr<AssetBundleVersionInfo>;
using Records = std::vector<std::shared_ptr<AssetBundleInfo>>;
using Text = std::optional<std::string>;

// Scripts receive lists as Lua arrays (a copy of the records, which stay
// shared), nil for no list.
std::optional<Records> ToScript(const std::shared_ptr<AssetsVersionData::BundleList>& list) {
    // The dereference copies the vector of shared pointers: a script that reorders or trims its
    // array leaves the native list alone, but a change to a record is seen on both sides.
    return list ? std::optional<Records>(*list) : std::nullopt;
}

// Functions whose native signature suits scripts are bound directly. Lambdas stand in where a text
// may be left out or where one name has several native forms: CheckPackageAssetIsFullCompleted is
// registered twice, once for a single path and once for a script reference, and each lambda's
// parameter type selects the overload.
void RegisterHelper(luab::State& state) {
    luab::Module(state, "FrameWork")
        .StaticClass("AssetBundleVersionControlHelper")
        .StaticMethod(
            "Diff", [](VersionInfo a, VersionInfo b, Text temp) { return H::Diff(a, b, temp.value_or("")); },
            luab::WithDefaults(Text()))
        .StaticMethod("DiffWithoutCheck", &H::DiffWithoutCheck)
        .StaticMethod(
            "ValidateVersionDataFile",
            [](const std::string& dataPath, Text temp) {
                // Text is optional so that a script can omit the temporary path; the native
                // function takes a plain string and gets an empty one then.
                return H::ValidateVersionDataFile(dataPath, temp.value_or(""));
            },
            luab::WithDefaults(Text()))
        .StaticMethod(
            "CheckPackageAssetIsFullCompleted",
            [](const std::string& dataPath) { return H::CheckPackageAssetIsFullCompleted(dataPath); })
        .StaticMethod("CheckPackageAssetIsFullCompleted",
                      [](const luab::Ref& paths) { return H::CheckPackageAssetIsFullCompleted(paths); })
        .StaticMethod("SyncRemoteVersionData", &H::SyncRemoteVersionData)
        .StaticMethod("GenHotUpdateMainVersion", &H::GenHotUpdateMainVersion)
        .StaticMethod("AddAssetInfo", &H::AddAssetInfo)
        .StaticMethod("CopyAssetBundleVersionBasicInfo", &H::CopyAssetBundleVersionBasicInfo)
        .StaticMethod("RefreshVersionInfo", &H::RefreshVersionInfo)
        .StaticMethod("LoadVersionInfo", &H::LoadVersionInfo)
        .StaticMethod("GetPackagePathVersion", &H::GetPackagePathVersion)
        .StaticMethod("GetPackagePathTotalSize", &H::GetPackagePathTotalSize)
        .StaticMethod("GetPackagePathSize", &H::GetPackagePathSize)
        .StaticMethod("DeletePackagePathAssets", &H::DeletePackagePathAssets)
        .StaticProperty("NetworkState", &H::NetworkState)
        .StaticMethod("GetAssetVersionData", &H::GetAssetVersionData)
        .StaticMethod(
            "GetListPackageAssetVersionData",
            [](const luab::Ref& table, Text savePath) {
                return H::GetListPackageAssetVersionData(table, savePath.value_or(""));
            },
            luab::WithDefaults(Text()))
        .StaticMethod("GetPackageAssetVersionData", &H::GetPackageAssetVersionData);
}

// Lets scripts build a diff list from their own records and query it like one returned by Diff.
// QueryByName goes through a lambda that fixes its argument as a string.
void RegisterDiffFile(luab::State& state) {
    luab::Module(state, "FrameWork")
        .Class<VersionDiffFile>("VersionDiffFile")
        .Constructor([](std::optional<Records> list) {
            // The converted array is moved into a list of its own, so later changes to the
            // script's table do not reach the object. A nil argument is passed on as a null list,
            // which keeps it distinct from an empty table.
            return std::make_shared<VersionDiffFile>(list ? std::make_shared<Records>(std::move(*list))
                                                          : nullptr);
        })
        .Method("FileCount", &VersionDiffFile::FileCount)
        .Method("FileByteSize", &VersionDiffFile::FileByteSize)
        .Method("QueryByIndex", &VersionDiffFile::QueryByIndex)
        .Method("QueryByName",
                [](const VersionDiffFile& self, const std::string& name) { return self.QueryByName(name); });
}

// Three constructors cover the sources of an update: a script table with a flag and a temporary
// path, one remote version data object, or an array of asset names. They all create the object
// through make_shared, so a script and native code can hold it together.
void RegisterAssetsVersionData(luab::State& state) {
    using A = AssetsVersionData;
    luab::Module(state, "FrameWork")
        .Class<A>("AssetsVersionData")
        .Constructor([](const luab::Ref& table, bool isVersionInfo, Text tempPath) {
            return std::make_shared<A>(table, isVersionInfo, tempPath.value_or(""));
        })
        .Constructor([](VersionInfo remote) { return std::make_shared<A>(remote); })
        .Constructor([](const std::vector<std::string>& assets) { return std::make_shared<A>(assets); })
        .Property("VersionDiffFile", [](const A& self) { return self.VersionDiffFile(); })
        .Property("VersionInfo", [](const A& self) { return self.VersionInfo(); })
        .Property("TotalSize", &A::TotalSize)
        .Method("GetAssetBundleListByTable",
                [](const A& self, const luab::Ref& table) {
                    // A null result reaches the script as nil, so it can tell no list from an
                    // empty one.
                    return ToScript(self.GetAssetBundleListByTable(table));
                })
        .Method(
            "GetAssetBundleListByListVersionData",
            [](const A& self, const luab::Ref& table, Text tempPath) {
                return ToScript(self.GetAssetBundleListByListVersionData(table, tempPath.value_or("")));
            },
            luab::WithDefaults(Text()))
        .Method("GetAssetBundleList",
                [](const A& self, const std::vector<std::string>& assets) {
                    return *self.GetAssetBundleList(assets);
                })
        .Method(
            "RefreshUpdateAssets",
            [](A& self, const std::string& savePath, const luab::Ref& packages) {
                // The packages argument may be left out, in which case the native call receives an
                // empty reference. The second RefreshUpdateAssets below differs in its first
                // argument, which is version data instead of the save path.
                return self.RefreshUpdateAssets(savePath, packages);
            },
            luab::WithDefaults(luab::Ref()))
        .Method("RefreshUpdateAssets", [](A& self, VersionInfo versionInfo, const std::string& savePath) {
            return self.RefreshUpdateAssets(versionInfo, savePath);
        });
}

}  // namespace

// A new group of update bindings has to be added to this list, since the registrars above are
// local to this file and are called from nowhere else.
void RegisterUpdateBindings(luab::State& state) {
    RegisterHelper(state);
    RegisterDiffFile(state);
    RegisterAssetsVersionData(state);
    RegisterHotUpdateBindings(state);
    RegisterWebRequestBindings(state);
    RegisterHttpBindings(state);
    RegisterThreadHttpBindings(state);
}

}  // namespace FrameWork
