#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/ApkBuildType.h"

namespace FrameWork {

class BinaryReader;

// File and folder operations over the device folders. Byte contents travel
// as std::string; "null" is nullopt.
class FileHelper {
public:
    using Dictionary = std::map<std::string, std::string>;

    // GoolgePlay routes packaged reads to the expansion archive. Set by the
    // launcher from the configuration; scripts may change it.
    static inline ApkBuildType buildType = ApkBuildType::Normal;

    static bool FileExists(const std::string& path);
    // 0 when the file does not exist.
    static int64_t fileSize(const std::string& file);
    // 32 lower-case hex digits; empty for a missing file; raises
    // std::runtime_error "md5file() fail, error:..." when reading fails.
    static std::string md5file(const std::string& file);

    static std::string CreateFolder(const std::string& path, const std::string& folderName);
    // Appends `info` and a line break to path + name.
    static void CreateFile(const std::string& path, const std::string& name, const std::string& info);
    // The lines of path + name; nullopt (and a log line) when unreadable.
    static std::optional<std::vector<std::string>> LoadFile(const std::string& path, const std::string& name);
    static std::string GetDirctoryAndFileNameWithOutExtension(const std::string& path);

    // Packaged files through the activity, by their path relative to the
    // packaged-content root.
    static std::optional<std::string> ReadStreamAssetFile(const std::string& filename);
    static std::optional<std::string> ReadStreamAssetUpdateFile(const std::string& filename);
    // Raises std::runtime_error when the file is not there.
    static std::string ReadStreamAssetFileString(const std::string& filename);

    static std::optional<std::string> ReadPersistentFileBytes(const std::string& filePath);
    static std::optional<std::string> ReadPersistentAssetFile(const std::string& filename);
    // Replaces the whole content of the download folder's `filename`: written
    // beside it and renamed into place, so a failed write keeps the old file.
    // Failures are logged, never raised; the folder must exist.
    static void WritePersistentAssetFile(std::string_view data, const std::string& filename);

    static void DeleteFile(const std::string& filePath);
    static void DeleteDirectory(const std::string& dir, bool recursive);
    static void DeleteDir(const std::string& file);
    // Checks the source first; replaces the target only with `force`.
    static bool MoveFile(const std::string& sourcePath, const std::string& destPath, bool force);
    // Every file below the source goes to the same relative place below the
    // destination; existing targets are skipped unless `force`.
    static bool MoveFolderFiles(const std::string& sourcePath, const std::string& destPath, bool force);
    static bool CopyFolderFiles(const std::string& sourcePath, const std::string& destPath, bool force);
    // Free space in KiB.
    static int32_t GetFreeDiskSpace();

    // Folder listings. Entries of a folder are taken in name order so that
    // "first" means the same on every file system.
    static bool GetDirAllFiles(const std::string& path, Dictionary& outDic, std::string_view flag = {},
                               bool cancelSuffix = false);
    static void GetDeepDirAllFilesWithSuffix(const std::string& path, Dictionary& outDic,
                                             std::string_view flag, bool cancleSuffix);
    static void GetDeepDirAllFilesWithSuffix(const std::string& path, Dictionary& outDic,
                                             Dictionary& tempDic);
    static void GetDeepDirAllFilesWithOutSuffix(const std::string& path, Dictionary& sameDic);

    // Reads one typed cell and appends its text; raises EndOfStreamError when
    // the data ends early.
    static void ReadFromBinary(BinaryReader& br, std::string_view typeName, std::string& sb,
                               bool specialString);

    // Test seam: runs between writing the temporary file and renaming it in
    // WritePersistentAssetFile; throwing from it simulates a failed write.
    static inline std::function<void()> WriteBeforeRename;
    // Test seam: runs after each file MoveFolderFiles moved; a test process
    // may end itself there to simulate a cut.
    static inline std::function<void(const std::string& target)> AfterFolderFileMoved;
};

}  // namespace FrameWork
