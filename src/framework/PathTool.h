#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

namespace FrameWork {

class FrameWorkConfig;

// A name from outside data that would leave its folder.
class UnsafePathError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The device folder layout, set once at start-up, and joins onto it.
//
// Combine is the platform join the scripts rely on: one "/" between the
// parts unless the first already ends with one, and an absolute second part
// replaces the first. Names that come from downloaded data (bundle names,
// relative paths of version data, split-package files, download lists) must
// go through CombineChecked instead, which keeps them below their root.
class PathTool {
public:
    static inline std::string StreamAssetBuildPath;
    static inline std::string AssetBundleBuildPath;
    static inline std::string PlatformDownLoadPath;
    static inline std::string m_AssetDataPath;
    static inline std::string m_AssetFrameWorkPath;
    static inline std::string m_AssetAppPath;
    static inline std::string m_EditorAssetDataPath;
    static inline std::string m_kivoStoragePath;
    static inline std::string _persistentDataPath;

    static void InitPathTool(const FrameWorkConfig& config);
    static void BuildDownLoadPath();
    // The host's persistent data folder, asked once and then cached.
    static const std::string& PersistentDataPath();

    static const std::string& DownLoadPath() { return PlatformDownLoadPath; }
    static const std::string& StreamingAssetBundlePath() { return AssetBundleBuildPath; }
    static const std::string& AssetDataPath() { return m_AssetDataPath; }
    static const std::string& AssetFrameWorkPath() { return m_AssetFrameWorkPath; }
    static const std::string& AssetAppRootPath() { return m_AssetAppPath; }
    static const std::string& EditorAssetDataPath() { return m_EditorAssetDataPath; }
    static const std::string& KivoStaoragePath() { return m_kivoStoragePath; }

    static std::string CombineDownLoadPath(std::string_view filename);
    static std::string CombineLocalLoadPath(std::string_view filename);
    static std::string CombineAssetDataPath(std::string_view filename);
    static std::string CombieLocalStreamAssetPath(std::string_view filename);
    static std::string CombineAndroidLoadPath(std::string_view filename);
    static std::string CombineAndroidStreamAssetPath(std::string_view filename) {
        return std::string(filename);
    }
    static std::string TempDownLoadPath();
    static std::string HotUpdateTempDownLoadPath();
    static std::string DynamicLoadTempDownloadPath();
    // Below "hotDownloadPath" (not "tempDownloadPath").
    static std::string TempDownLoadPath(std::string_view tag);
    // Below "tempDownloadPath".
    static std::string PackageDownloadPath(std::string_view tag);
    static std::string DynamicDownloadPath(std::string_view tag);
    static std::string CombineTempDownloadPath(std::string_view fileName);
    // The persistent data folder + "PhotoCache", created when missing.
    static std::string ImageCachePath();
    // url + "android/" + (versionInfo + "/" when given) + filePath, built in
    // the shared text builder.
    static std::string GetDownLoadAssetBundlePath(std::string_view url, std::string_view versionInfo,
                                                  std::string_view filePath);
    // The expansion archive's path in the store build, else the packaged
    // content folder.
    static std::string GetCompressFilePath();
    static std::string CombieCompressFilePath(std::string_view filename);

    static std::string Combine(std::string_view first, std::string_view second);
    // `root` joined with a relative `name` from outside data. Raises
    // UnsafePathError for an empty or absolute name, a backslash, a NUL, a
    // "." or ".." segment, or a result that would not lie below `root`.
    static std::string CombineChecked(std::string_view root, std::string_view name);
    static bool IsSafeRelativeName(std::string_view name);
};

}  // namespace FrameWork
