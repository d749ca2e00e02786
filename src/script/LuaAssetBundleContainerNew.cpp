/*
 * Serves Lua source bytes from asset bundles by mapping a file's folder to a bundle. Init picks
 * the 32-bit or 64-bit set, opens the main bundle and fills the route map from its JSON table.
 * GetFile then goes from file name to folder, from folder to bundle, and from bundle and name to
 * an entry path. Bundles are opened on first use through ResManager and kept until Dispose unloads
 * them. Init has to succeed before GetFile can return bytes.
 */
#include "script/LuaAssetBundleContainerNew.h"

#include <exception>
#include <set>
#include <stdexcept>
#include <vector>

#include "content/AssetBundleRouting.h"
#include "content/INativeAssetBundle.h"
#include "content/ResManager.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "platform/host/Asset.h"
#include "platform/host/AssetBundle.h"
#include "platform/host/Host.h"
#include "script/LuaRouteInfoConfig.h"

namespace FrameWork {

namespace {

// Searching backwards from position 0 can match only at the start. An empty `head` matches every
// text.
bool StartsWith(const std::string& text, const std::string& head) {
    return text.rfind(head, 0) == 0;
}

// Before a configuration exists, the default value of a fresh FrameWorkConfig is used.
std::string DataPath() {
    const FrameWorkConfig* config = GameConfig::Config();
    return config ? config->DataPath : FrameWorkConfig{}.DataPath;
}

// A bundle name from the route table reaches the file system through the
// routing; one that would leave the content folders is refused where it
// enters.
bool SafeBundleName(const std::string& name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The wrapper can outlive the bundle it wraps, so a non-null pointer is not enough: the handle
// inside must exist and still be loaded.
bool HandleAlive(const std::shared_ptr<INativeAssetBundle>& bundle) {
    if (!bundle) return false;
    auto handle = bundle->Value();
    return handle && !handle->IsUnloaded();
}

}  // namespace

LuaAssetBundleContainerNew::~LuaAssetBundleContainerNew() = default;

// The host's device decides when there is one; the pointer size of this build is only the
// fallback.
bool LuaAssetBundleContainerNew::Is64BitPlatorm() const {
    if (auto* current = host::Host::CurrentOrNull()) return current->Device().pointerWidth == 8;
    return sizeof(void*) == 8;
}

std::string LuaAssetBundleContainerNew::GetConfigFileRelativePath(bool isBit64) {
    return isBit64 ? "lua/lua64/config" : "lua/lua32/config";
}

std::string LuaAssetBundleContainerNew::GetCodeFolderPath(bool isBit64) {
    return "Assets" + DataPath() + (isBit64 ? "/lua/lua64/code" : "/lua/lua32/code");
}

std::string LuaAssetBundleContainerNew::GetConfigFolderPath(bool isBit64) {
    return "Assets" + DataPath() + (isBit64 ? "/lua/lua64/config" : "/lua/lua32/config");
}

// "game/ui/a.lua.bytes" gives "game/ui". A name without a slash gives the empty string, which is
// the route key of the code root.
std::string LuaAssetBundleContainerNew::GetParentFolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return {};
    return path.substr(0, slash);
}

std::string LuaAssetBundleContainerNew::GetConfigFixPath(const std::string& lowerPath) const {
    return "Assets" + DataPath() + "/" + configFileRelativePath + "/" + lowerPath;
}

// The bundle name without its extension serves as the folder. A name shorter than the extension
// gives an empty folder.
std::string LuaAssetBundleContainerNew::GetBundleFixPath(const std::string& bundleName,
                                                         const std::string& lowerPath) const {
    const size_t extension = std::char_traits<char>::length(BUNDLEFORMAT);
    const std::string folder =
        bundleName.size() >= extension ? bundleName.substr(0, bundleName.size() - extension) : "";
    return "Assets" + DataPath() + "/" + folder + "/" + lowerPath;
}

// Returns false when the main bundle or its route table cannot be read. A single bad route is
// logged and skipped, and the others still load.
bool LuaAssetBundleContainerNew::Init() {
    is64BitPlat = Is64BitPlatorm();
    mainBundleName = is64BitPlat ? LUA64CODEPATH : LUA32CODEPATH;
    const std::string routeAsset = is64BitPlat ? LUA64ROUTEINFO : LUA32ROUTEINFO;
    configFileRelativePath = GetConfigFileRelativePath(is64BitPlat);
    luaCodeFolder = GetCodeFolderPath(is64BitPlat);
    luaConfigFolder = GetConfigFolderPath(is64BitPlat);

    ResManager* res = ResManager::Instance();
    std::shared_ptr<INativeAssetBundle> main = res ? res->GetAssetBundle(mainBundleName) : nullptr;
    if (!main || !main->Value()) {
        LMDebuger::LogError(
            "Failed to open the main Lua bundle '" + mainBundleName + "': " +
                (res ? "the resource manager has no such bundle." : "no resource manager is running."),
            LoggeTag::FRAMEWORK);
        return false;
    }
    try {
        auto asset = main->Value()->LoadAsset<host::DataAsset>(routeAsset);
        // Thrown so that a missing table ends in the same log and false result as one that cannot
        // be parsed.
        if (!asset) throw std::runtime_error("the bundle has no route table '" + routeAsset + "'");
        const LuaRouteInfoConfig config = LuaRouteInfoConfig::FromJson(asset->Data());
        // A map left by an earlier Init is kept, so its routes win over the same keys read now.
        if (!luaRouteInfo) {
            luaRouteInfo = std::make_unique<std::unordered_map<std::string, std::string>>();
            luaRouteInfo->reserve(config.dirBundleInfo.size());
        }
        for (const auto& info : config.dirBundleInfo) {
            if (!SafeBundleName(info.bundleName)) {
                LMDebuger::LogError("Failed to route the Lua folder '" + info.key + "': the bundle name '" +
                                        info.bundleName + "' leaves the content folders.",
                                    LoggeTag::FRAMEWORK);
                continue;
            }
            // The first route for a folder stays; a later duplicate is dropped.
            if (luaRouteInfo->count(info.key)) {
                LMDebuger::LogErrorFormat("LuaAssetBundleContainerNew {0} : key:{1} all ready in map",
                                          info.key, info.bundleName);
                continue;
            }
            luaRouteInfo->emplace(info.key, info.bundleName);
        }
    } catch (const std::exception& e) {
        LMDebuger::LogError(
            "Failed to read the Lua route table of '" + mainBundleName + "': " + e.what() + ".",
            LoggeTag::FRAMEWORK);
        return false;
    }
    if (!mAssetBundleMap)
        mAssetBundleMap =
            std::make_unique<std::unordered_map<std::string, std::shared_ptr<INativeAssetBundle>>>();
    // Runs after the routes are filled in, because it goes through their bundle names.
    WarnUncheckedDownloads();
    return true;
}

void LuaAssetBundleContainerNew::WarnUncheckedDownloads() const {
    const FrameWorkConfig* config = GameConfig::Config();
    if (!config || config->DownLoadMD5Check || !AssetBundleRouting::RoutingOn()) return;
    const std::string& downloads = PathTool::PlatformDownLoadPath;
    // An empty download path would be a prefix of every path and so list every bundle.
    if (downloads.empty()) return;
    // A set, because several folders may route to the same bundle and each name should be listed
    // once.
    std::set<std::string> names{mainBundleName};
    if (luaRouteInfo)
        for (const auto& [key, bundle] : *luaRouteInfo) names.insert(bundle);
    std::vector<std::string> downloaded;
    for (const auto& name : names)
        if (StartsWith(AssetBundleRouting::Instance().RoutingPath(name), downloads))
            downloaded.push_back(name);
    if (downloaded.empty()) return;
    std::string list;
    for (const auto& name : downloaded) list += (list.empty() ? "" : ", ") + name;
    LMDebuger::LogWarning(
        "Lua bundles run from the download folder while 'DownLoadMD5Check' is off, so only their "
        "sizes were checked when they arrived: " +
            list + ".",
        LoggeTag::FRAMEWORK);
}

// Returns a bundle with a live handle or null. It uses `mAssetBundleMap` unchecked, so the caller
// must have made sure that the map exists.
std::shared_ptr<INativeAssetBundle> LuaAssetBundleContainerNew::OpenRoutedBundle(
    const std::string& bundleName) {
    auto found = mAssetBundleMap->find(bundleName);
    if (found != mAssetBundleMap->end()) {
        if (HandleAlive(found->second)) return found->second;
        // The facade unloaded it under us (an unload of all bundles while the
        // VM runs): its handle is dead, so it is opened again.
        mAssetBundleMap->erase(found);
    }
    ResManager* res = ResManager::Instance();
    if (!res) return nullptr;
    std::shared_ptr<INativeAssetBundle> bundle = res->GetAssetBundle(bundleName);
    // A failed open is not stored, so the next request for the bundle tries again.
    if (!HandleAlive(bundle)) return nullptr;
    mAssetBundleMap->emplace(bundleName, bundle);
    return bundle;
}

// Returns nothing when the maps do not exist, the folder has no route, the bundle cannot be opened
// or the entry cannot be read. Only the last case is logged here.
std::optional<std::string> LuaAssetBundleContainerNew::GetFile(const std::string& luafilename) {
    if (!luaRouteInfo || !mAssetBundleMap) return std::nullopt;
    // Only the direct parent folder is looked up: a route for "game" does not cover
    // "game/ui/a.lua.bytes".
    auto route = luaRouteInfo->find(GetParentFolder(luafilename));
    if (route == luaRouteInfo->end()) return std::nullopt;
    const std::string& bundleName = route->second;
    std::shared_ptr<INativeAssetBundle> bundle = OpenRoutedBundle(bundleName);
    if (!bundle) return std::nullopt;

    std::string assetName;
    // Code files keep their whole name under the code folder, while config files lose their prefix
    // and get a folder that depends on their bundle.
    if (!StartsWith(luafilename, CONFIGPREFIX)) {
        assetName = luaCodeFolder + "/" + luafilename;
    } else {
        // "config" and the separator after it.
        const std::string rest = luafilename.size() > 7 ? luafilename.substr(7) : std::string();
        // For "config/a/b.lua.bytes" the rest is "a/b.lua.bytes". In a bundle whose name starts
        // with "lua/lua64/config" on a 64-bit device, it is looked up under that config folder;
        // otherwise under the folder named after the bundle.
        assetName = StartsWith(bundleName, configFileRelativePath) ? GetConfigFixPath(rest)
                                                                   : GetBundleFixPath(bundleName, rest);
    }
    // Only the bytes are kept: the entry is read without making an asset
    // object the bundle would hold on to.
    std::string bytes;
    // Value() needs no null check here because OpenRoutedBundle returns only bundles whose handle
    // is alive.
    if (!bundle->Value()->ReadEntry(assetName, bytes)) {
        LMDebuger::LogError(
            "LuaAssetBundleContainerNew Get File Error  FileName" + luafilename + "   LowerName " + assetName,
            LoggeTag::FRAMEWORK);
        return std::nullopt;
    }
    return bytes;
}

// Answers from the route table alone and opens no bundle: true means the folder has a route, so
// GetFile can still come back empty.
bool LuaAssetBundleContainerNew::HasFile(const std::string& luafilename) {
    return luaRouteInfo && luaRouteInfo->count(GetParentFolder(luafilename)) > 0;
}

// Dropping the routes makes GetFile and HasFile fail from here on. The bundle map is emptied but
// kept, and a later Init uses it again.
void LuaAssetBundleContainerNew::Dispose() {
    luaRouteInfo.reset();
    if (!mAssetBundleMap) return;
    ResManager* res = ResManager::Instance();
    // A bundle whose handle is already dead was unloaded and forgotten by the
    // facade; unloading its name again could take a later owner's copy.
    for (const auto& [name, bundle] : *mAssetBundleMap)
        if (res && HandleAlive(bundle)) res->UnLoadAssetBundle(name);
    mAssetBundleMap->clear();
}

}  // namespace FrameWork
