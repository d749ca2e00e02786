#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "script/ILuaBytesReader.h"

namespace FrameWork {

class INativeAssetBundle;

// The Lua sources of the running VM, read from content bundles: the route
// table in the main Lua bundle names the bundle of each source folder, which
// is opened through the resource facade on the first read from it and kept
// for the life of the VM. Names that begin with "config" are configuration
// sources. Main thread only.
class LuaAssetBundleContainerNew : public ILuaBytesReader {
public:
    static constexpr const char* LUA32CODEPATH = "lua/lua32.bndl";
    static constexpr const char* LUA32ROUTEINFO = "Assets/Lumara/Data/lua/lua32/luaassetrouteinfo.asset";
    static constexpr const char* LUA64CODEPATH = "lua/lua64.bndl";
    static constexpr const char* LUA64ROUTEINFO = "Assets/Lumara/Data/lua/lua64/luaassetrouteinfo.asset";
    static constexpr const char* CONFIGPREFIX = "config";
    static constexpr const char* BUNDLEFORMAT = ".bndl";
    static inline std::string codeFolderPath;
    static inline std::string configFolderPath;
    // Set by Init: the bundle-name prefix of the configuration bundles.
    static inline std::string configFileRelativePath;

    LuaAssetBundleContainerNew() = default;
    ~LuaAssetBundleContainerNew() override;

    // Reads the route table from the main Lua bundle of the process's width;
    // false when the bundle or its table cannot be read.
    bool Init() override;
    // Forgets the routes and unloads every bundle it opened.
    void Dispose() override;
    // The bytes of a converted asset file name ("game/gameapp.lua.bytes"),
    // or nothing when its folder is not routed or its bundle lacks it.
    std::optional<std::string> GetFile(const std::string& luafilename) override;
    // Whether the name's folder is routed; nothing else is checked.
    bool HasFile(const std::string& luafilename) override;

    static std::string GetConfigFileRelativePath(bool isBit64);
    static std::string GetCodeFolderPath(bool isBit64);
    static std::string GetConfigFolderPath(bool isBit64);
    static std::string GetParentFolder(const std::string& path);
    std::string GetConfigFixPath(const std::string& lowerPath) const;
    std::string GetBundleFixPath(const std::string& bundleName, const std::string& lowerPath) const;

    bool Is64BitPlat() const { return is64BitPlat; }
    const std::string& LuaCodeFolder() const { return luaCodeFolder; }
    const std::string& LuaConfigFolder() const { return luaConfigFolder; }
    // The routed folders (empty before Init and after Dispose).
    size_t RouteCount() const { return luaRouteInfo ? luaRouteInfo->size() : 0; }
    // Bundles opened for reads and kept.
    size_t OpenBundleCount() const { return mAssetBundleMap ? mAssetBundleMap->size() : 0; }

protected:
    // Whether the process uses 8-byte pointers.
    virtual bool Is64BitPlatorm() const;

private:
    std::shared_ptr<INativeAssetBundle> OpenRoutedBundle(const std::string& bundleName);
    // One warning when a Lua bundle would run from the download folder
    // without the MD5 check of downloads.
    void WarnUncheckedDownloads() const;

    std::unique_ptr<std::unordered_map<std::string, std::string>> luaRouteInfo;
    std::unique_ptr<std::unordered_map<std::string, std::shared_ptr<INativeAssetBundle>>> mAssetBundleMap;
    std::string luaCodeFolder;
    std::string luaConfigFolder;
    std::string mainBundleName;
    bool is64BitPlat = true;
};

}  // namespace FrameWork
