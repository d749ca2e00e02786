#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AssetBundleInfo.h"
#include "content/OrderedDictionary.h"
#include "framework/ApkBuildType.h"

namespace FrameWork {

// The in-memory form of one package's version data file: the package's
// versions and one record per bundle. Reads the old and the new layout,
// writes the new one.
//
// The record dictionary is shared with the version registry's index, and
// workers read it while the main thread changes it: every operation on it
// holds the catalogue lock (CatalogueLock). A read parses into temporaries
// and commits only when the whole file was good.
class AssetBundleVersionInfo {
public:
    using RecordDictionary = OrderedDictionary<std::string, std::shared_ptr<AssetBundleInfo>>;
    using PathFunc = std::function<std::string(const std::string&)>;

    // Display names of the layout codes: 0 old, 1 new. Scripts may replace them.
    static inline std::vector<std::string> SerializeProtoNames{"旧版", "新版"};

    explicit AssetBundleVersionInfo(std::string packagePath = {});

    // Core (pack) version and resource (path) version; none when unset.
    std::optional<std::string> m_PackVersion;
    std::optional<std::string> m_PathVersion;
    int32_t PackageVersion = 0;
    // The record count the header stated.
    int32_t filecount = 0;
    int32_t nTargetPlatform = 0;
    ApkBuildType apkbuildType = ApkBuildType::Normal;
    std::string PackagePathName;

    int32_t SerializeVersionCode() const { return m_serializeVersionCode; }
    void SerializeVersionCode(int32_t code) { m_serializeVersionCode = code; }
    int32_t DeserializeVersionCode() const { return m_deserializeVersionCode; }
    // True when the last read that got data failed (a none or empty buffer
    // is no read); false for an object never read.
    bool LastReadFailed() const { return m_lastReadFailed; }

    // ConvertPath gives the new-layout name: the file name gets "new_" in
    // front unless it has it. Raises std::invalid_argument when the file
    // name is empty.
    static std::string ConvertPath(const std::string& path);
    // The configured VersionDataFileName with its stem S replaced by
    // S_<package path, '/' as '_'>; unchanged for "" and "/". Raises
    // std::invalid_argument when the stem is empty.
    static std::string GenerateVersionDataFileName(const std::string& path);
    const std::string& VersionFileRelativePath();
    void VersionFileRelativePath(std::string value) { _relativeFilePath = std::move(value); }
    const std::string& NewVersionFileRelativePath();
    void NewVersionFileRelativePath(std::string value) { _newRelativeFilePath = std::move(value); }

    // Readers never raise: false on any failure, with the failure reset
    // applied; a none or empty buffer gives false and changes nothing.
    bool Deserialize(std::string_view buffer);
    bool DeserializeNew(std::string_view buffer);
    // False for a missing file, without touching the object.
    bool DeserializeNew(std::string path, bool convertPath);
    // Writes the new layout to the full path `path`; false (reported) on any
    // failure. The file is replaced whole or not at all.
    bool SerializeVersionNew(const std::string& path);
    // Creates the folder of `path` (raising when it cannot), then writes.
    bool SerializeNew(std::string path, bool convertPath);
    // SerializeNew(pathFunc(NewVersionFileRelativePath()), false); a name
    // that cannot be formed or joined is reported and gives false.
    bool SerializeNew(const PathFunc& pathFunc);

    // The dictionary itself (shared with the registry's index).
    const std::shared_ptr<RecordDictionary>& Infos() const { return m_AssetBundleInfos; }
    std::vector<std::shared_ptr<AssetBundleInfo>> InfoList() const;
    std::shared_ptr<AssetBundleInfo> GetABInfoWithIndex(int index) const;
    std::shared_ptr<AssetBundleInfo> GetAssetInfo(std::string_view assetBundleName) const;
    void AddAssetInfo(const std::shared_ptr<AssetBundleInfo>& info);
    void RemoveAssetInfo(std::string_view name);
    void RemoveAssetInfo(std::string_view name, std::string_view md5, uint32_t size);
    void RemoveAllAssetInfo();
    void SetAssetBundleInfoRouting(RountingType type);
    bool ChcekAssetInfo(std::string_view name, std::string_view md5, uint32_t size) const;
    bool CheckResourceCorrect() const;
    // Summed in 64 bits: a package may hold more than 4 GiB.
    uint64_t TotalFileSize() const;

    static std::optional<std::string> GetSerializeProtoDisplayName(int index);
    std::optional<std::string> GetSerializeProtoName() const;
    std::optional<std::string> GetDeserializeProtoName() const;
    bool DeserializedSuccessed() const { return m_deserializeVersionCode != -1; }
    bool IsMatchedDeserializeVersionCode(int32_t versionCode) const {
        return m_deserializeVersionCode != -1 && m_deserializeVersionCode == versionCode;
    }
    std::string ToString() const;

private:
    struct Parsed;
    // Reads the new layout or the old one into temporaries, then commits.
    bool ReadLayout(std::string_view buffer, bool newLayout);
    void Commit(Parsed&& parsed);
    void DeserializeFailed();

    std::shared_ptr<RecordDictionary> m_AssetBundleInfos;
    std::string _relativeFilePath;
    std::string _newRelativeFilePath;
    int32_t m_serializeVersionCode = 1;
    int32_t m_deserializeVersionCode = -1;
    bool m_lastReadFailed = false;
};

}  // namespace FrameWork
