/*
 * Turns an asset path into a bundle file name and an asset name by asking the registered package
 * maps in order. LoadAssetMapping opens a package's map bundle and passes the bytes to its second
 * overload, which parses and registers them. A path whose pooled record is still empty goes
 * through Resolve to GetAssetInfointernal, which fills that record in place, so the pool can
 * answer the next request without the maps.
 */
#include "content/QuikAssetFileMap.h"

#include <stdexcept>

#include <fmt/format.h>

#include "content/AssetBundleRouting.h"
#include "content/AssetPackagePath.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "framework/StringHelper.h"
#include "framework/Util.h"
#include "platform/host/AssetBundle.h"

namespace FrameWork {

namespace {

// Only A to Z change, independent of the locale; the bytes of multi-byte UTF-8 characters pass
// through as they are.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Unloads the map bundle with everything loaded from it, whatever happened.
struct UnloadOnExit {
    std::shared_ptr<host::AssetBundle> bundle;
    ~UnloadOnExit() { bundle->Unload(true); }
};

}  // namespace

QuikAssetFileMap::QuikAssetFileMap(host::Component* owner) : mb(owner), config(GameConfig::_Config) {}

// The first slash counts here: "a/b/c" gives "a/simple_b/c", and "c" gives "simple_c".
std::string QuikAssetFileMap::MapBundleFileName(std::string_view mapBundlePath) {
    std::string out(mapBundlePath);
    size_t slash = out.find('/');
    out.insert(slash == std::string::npos ? 0 : slash + 1, "simple_");
    return out;
}

// The last slash counts here: "a/b/c" gives "a/b/simple_c".
std::string QuikAssetFileMap::MapAssetName(std::string_view mapAssetPath) {
    std::string out(mapAssetPath);
    size_t slash = out.rfind('/');
    out.insert(slash == std::string::npos ? 0 : slash + 1, "simple_");
    return out;
}

void QuikAssetFileMap::LoadAssetMapping(const AssetPackagePath* packagePath) {
    if (!packagePath || packagePath->IgnoreMapping) return;
    std::string path =
        AssetBundleRouting::Instance().RoutingPath(MapBundleFileName(packagePath->MapBundlePath));
    // A package without a map bundle has no map; that is no error, so the
    // host's own "missing file" line is not provoked.
    if (path.empty() || !FileHelper::FileExists(path)) return;
    auto bundle = host::AssetBundle::LoadFromFile(path);
    if (!bundle) return;
    // Declared only after the null check, because the destructor uses the bundle unchecked. It
    // lives until the function returns, so the text asset's bytes are parsed before the unload.
    UnloadOnExit unload{bundle};
    std::string assetName = MapAssetName(packagePath->MapAssetPath);
    if (!bundle->Contains(assetName)) return;
    auto text = bundle->LoadAsset<host::TextAsset>(assetName);
    if (!text) return;
    LoadAssetMapping(packagePath->DataPath, text->Bytes());
}

void QuikAssetFileMap::LoadAssetMapping(const std::string& assetPackageDataPath, std::string_view mapSteam) {
    auto map = std::make_shared<FileMapInfo>();
    map->assetPackageDataPath = assetPackageDataPath;
    try {
        map->Read(mapSteam);
    } catch (...) {
        // The earlier map of the package goes too, so stale entries cannot answer. A later
        // successful load then enters at the end of the search order instead of in the old place.
        filemap.Remove(assetPackageDataPath);
        throw;
    }
    filemap.Set(assetPackageDataPath, std::move(map));
}

void QuikAssetFileMap::RemoveAssetMapping(std::string_view assetPackageDataPath) {
    filemap.Remove(assetPackageDataPath);
}

void QuikAssetFileMap::Reset() {
    infoPool.Reset();
    filemap.Clear();
}

const std::shared_ptr<AssetInfo>& QuikAssetFileMap::Resolve(std::string_view path,
                                                            const std::shared_ptr<AssetInfo>& record) {
    // The function returns a reference, so the null result needs an object that outlives the call.
    static const std::shared_ptr<AssetInfo> kNone;
    // The record is written only on success. After a miss its bundle name stays empty, so the next
    // request for the path searches the maps, and reports, again.
    if (GetAssetInfointernal(path, *record)) return record;
    auto& text = StringHelper::ClearBuilder();
    text.append(path).append(" Not Find AssetFileMap");
    Util::LogFirebaseException(text);
    return kNone;
}

bool QuikAssetFileMap::GetAssetInfointernal(std::string_view filename, AssetInfo& info) {
    size_t cut = filename.rfind('/');
    if (cut == std::string_view::npos) cut = filename.rfind('.');
    if (cut == std::string_view::npos)
        throw std::invalid_argument(
            fmt::format("Failed to look up '{}': the path has neither '/' nor '.'.", filename));
    // The key is the folder, or the bare name when there is no slash: "ui/main/icon.png" gives
    // "ui/main", and "icon.png" gives "icon".
    std::string_view key = filename.substr(0, cut);

    const FileMapInfo* decider = nullptr;
    int32_t index = -2;
    for (const auto& slot : filemap) {
        int32_t flag = slot.value->GetFileToAssetFlag(key);
        // A flag below -1 means that this map does not decide and the next one is asked. The first
        // map answering -1 (the file has its own bundle) or an index ends the search, so earlier
        // packages win.
        if (flag < -1) continue;
        decider = slot.value.get();
        index = flag;
        break;
    }
    if (!decider) return false;

    std::string bundle;
    if (index == -1) {
        size_t dot = filename.rfind('.');
        if (dot == std::string_view::npos)
            throw std::invalid_argument(
                fmt::format("Failed to look up '{}': the path has no '.'.", filename));
        auto& text = StringHelper::ClearBuilder();
        // The bundle is named after the file itself: "UI/Icon.png" gives "ui/icon" plus the
        // configured extension, if there is a configuration.
        for (char c : filename.substr(0, dot)) text.push_back(AsciiLower(c));
        text.append(config ? config->assetBundleExtName : std::string());
        // Copied out here because the builder is cleared and used again for the asset name below.
        bundle = text;
    } else {
        bundle = decider->GetAsssetBundleNameByIndex(index);
    }
    auto& name = StringHelper::ClearBuilder();
    // Unlike the bundle name, the asset name keeps the path's case and extension.
    name.append(PathTool::EditorAssetDataPath()).append("/").append(filename);
    info.assetName = name;
    info.assetBundleFileName = std::move(bundle);
    return true;
}

}  // namespace FrameWork
