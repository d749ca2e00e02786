/*
 * Derives the folder layout from the host's device folders and the framework configuration, then
 * builds file paths by joining names onto it. InitPathTool has to run first, because the joins
 * read the static strings it fills and give bare relative names while those are empty. Combine is
 * a plain text join, whereas CombineChecked first vets the name and then confirms that the result
 * lies below its root.
 */
#include "framework/PathTool.h"

#include <filesystem>

#include <fmt/format.h>

#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/StringHelper.h"
#include "platform/host/Host.h"
#include "framework/ActivityBridge.h"

namespace FrameWork {

namespace {

// Device folders as the host reports them; empty without a host, so the
// paths stay well formed before one exists.
host::DeviceInfo Device() {
    auto* current = host::Host::CurrentOrNull();
    return current ? current->Settings().device : host::DeviceInfo{};
}

// Returns the reason a name is refused, or an empty view when it is accepted. The reasons are
// string literals, so the view outlives the call.
std::string_view CheckName(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.front() == '/') return "the name is absolute";
    if (name.find('\\') != std::string_view::npos) return "the name holds a backslash";
    if (name.find('\0') != std::string_view::npos) return "the name holds a NUL";
    size_t start = 0;
    // Walks the parts between slashes: "a/../b" yields "a", then "..", and is refused. Whole parts
    // are compared, so "a..b" passes, as do the empty parts in "a//b".
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        auto part = name.substr(start, end - start);
        if (part == "." || part == "..") return "the name holds a '.' or '..' segment";
        start = end + 1;
    }
    return {};
}

}  // namespace

void PathTool::InitPathTool(const FrameWorkConfig& config) {
    auto device = Device();
    // Set before the rest because the next line and BuildDownLoadPath both read it.
    StreamAssetBuildPath = config.assetBundleBuildPath;
    AssetBundleBuildPath = device.streamingAssetsPath + "/" + StreamAssetBuildPath;
    // DataPath is appended without a separator, here and after "Assets" below, so it has to bring
    // its own leading "/"; FrameWorkPath and AppName get one added.
    m_AssetDataPath = device.dataPath + config.DataPath;
    m_AssetFrameWorkPath = device.dataPath + "/" + config.FrameWorkPath;
    m_AssetAppPath = device.dataPath + "/" + config.AppName;
    m_kivoStoragePath = device.temporaryCachePath + "/storage/";
    m_EditorAssetDataPath = "Assets" + config.DataPath;
    BuildDownLoadPath();
}

void PathTool::BuildDownLoadPath() {
    // Goes through Combine, so a StreamAssetBuildPath starting with "/" would replace the
    // persistent folder instead of extending it.
    PlatformDownLoadPath = Combine(PersistentDataPath(), StreamAssetBuildPath);
}

const std::string& PathTool::PersistentDataPath() {
    // An empty answer, as given without a host, is not kept: the next call asks again.
    // PlatformDownLoadPath does not follow until BuildDownLoadPath runs once more.
    if (_persistentDataPath.empty()) _persistentDataPath = Device().persistentDataPath;
    return _persistentDataPath;
}

std::string PathTool::Combine(std::string_view first, std::string_view second) {
    // The order of these tests matters: front() needs a non-empty second part, and back() further
    // down a non-empty first one.
    if (second.empty()) return std::string(first);
    if (first.empty() || second.front() == '/') return std::string(second);
    std::string out(first);
    if (out.back() != '/') out.push_back('/');
    out.append(second);
    return out;
}

bool PathTool::IsSafeRelativeName(std::string_view name) {
    return CheckName(name).empty();
}

std::string PathTool::CombineChecked(std::string_view root, std::string_view name) {
    if (auto reason = CheckName(name); !reason.empty())
        throw UnsafePathError(fmt::format("Failed to join '{}': {}.", name, reason));
    std::string joined = Combine(root, name);
    // The segment checks already keep the name below the root; comparing the
    // normalised forms as well means no later change to them opens a way out.
    namespace fs = std::filesystem;
    // Normalising works on the text alone, so neither the root nor the file has to exist.
    std::string base = fs::path(root).lexically_normal().generic_string();
    // An empty or "." root leaves no prefix to compare with, as "./a" normalises to "a"; here the
    // name check alone decides.
    if (base.empty() || base == ".") return joined;
    // The closing slash makes the prefix end at a folder boundary; without it "/data/app" would
    // also match "/data/apple/x".
    if (base.back() != '/') base.push_back('/');
    std::string full = fs::path(joined).lexically_normal().generic_string();
    // A result equal to the root is refused as well, since the name has to add something below it.
    if (full.size() <= base.size() || full.compare(0, base.size(), base) != 0)
        throw UnsafePathError(fmt::format("Failed to join '{}': the result leaves '{}'.", name, root));
    return joined;
}

std::string PathTool::CombineDownLoadPath(std::string_view filename) {
    return Combine(PlatformDownLoadPath, filename);
}

std::string PathTool::CombineLocalLoadPath(std::string_view filename) {
    return Combine(AssetBundleBuildPath, filename);
}

std::string PathTool::CombineAssetDataPath(std::string_view filename) {
    return Combine(m_AssetDataPath, filename);
}

std::string PathTool::CombieLocalStreamAssetPath(std::string_view filename) {
    return Combine(Device().streamingAssetsPath, filename);
}

std::string PathTool::CombineAndroidLoadPath(std::string_view filename) {
    return Combine(StreamAssetBuildPath, filename);
}

std::string PathTool::TempDownLoadPath() {
    return Combine(PlatformDownLoadPath, "tempDownloadPath");
}

std::string PathTool::HotUpdateTempDownLoadPath() {
    return Combine(PlatformDownLoadPath, "hotDownloadPath");
}

std::string PathTool::DynamicLoadTempDownloadPath() {
    return Combine(PlatformDownLoadPath, "dynamicDownloadPath");
}

std::string PathTool::TempDownLoadPath(std::string_view tag) {
    return Combine(HotUpdateTempDownLoadPath(), tag);
}

std::string PathTool::PackageDownloadPath(std::string_view tag) {
    return Combine(TempDownLoadPath(), tag);
}

std::string PathTool::DynamicDownloadPath(std::string_view tag) {
    return Combine(DynamicLoadTempDownloadPath(), tag);
}

std::string PathTool::CombineTempDownloadPath(std::string_view fileName) {
    return Combine(TempDownLoadPath(), fileName);
}

std::string PathTool::ImageCachePath() {
    std::string path = Combine(Device().persistentDataPath, "PhotoCache");
    std::error_code ec;
    // The error_code overload keeps a failed creation from throwing; the path is returned either
    // way, so callers meet the failure when they use the folder.
    std::filesystem::create_directories(path, ec);
    return path;
}

std::string PathTool::GetDownLoadAssetBundlePath(std::string_view url, std::string_view versionInfo,
                                                 std::string_view filePath) {
    // No separator is added after url, so it has to end with "/": "u/", "7" and "a.ab" give
    // "u/android/7/a.ab". The caller gets a copy, not the shared builder.
    auto& sb = StringHelper::ClearBuilder();
    sb.append(url).append("android/");
    if (!versionInfo.empty()) sb.append(versionInfo).append("/");
    sb.append(filePath);
    return sb;
}

std::string PathTool::GetCompressFilePath() {
    // Without a configuration the packaged content folder is used, as for a build that is not the
    // store one.
    const auto* config = GameConfig::Config();
    if (config && config->buildtype == ApkBuildType::GoolgePlay) return ActivityBridge::GetObbFilePath();
    return Device().streamingAssetsPath;
}

std::string PathTool::CombieCompressFilePath(std::string_view filename) {
    const auto* config = GameConfig::Config();
    std::string path = GetCompressFilePath();
    // The store build answers the archive itself; its folder is the base.
    if (config && config->buildtype == ApkBuildType::GoolgePlay)
        path = std::filesystem::path(path).parent_path().string();
    // For an archive at "/obb/main.obb" the base is "/obb", so "x.zip" becomes "/obb/x.zip".
    return Combine(path, filename);
}

}  // namespace FrameWork
