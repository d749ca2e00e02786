#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "content/AssetBundleCacheType.h"
#include "content/CompressionType.h"
#include "content/RountingType.h"
#include "framework/ApplicationQuality.h"

namespace FrameWork {

class BinaryReader;
class ByteWriter;

// One bundle's record inside a version data file, with the checks of the
// bundle file on the device.
//
// Readers check what they read against the bytes that remain and accept
// only bundle names that stay inside their folder; a failure raises, and the
// file reader that called them fails as a whole.
class AssetBundleInfo {
public:
    std::string assetBundleName;
    uint32_t size = 0;
    std::string md5key;
    RountingType Rounting = RountingType::Local;
    CompressionType compressionType = CompressionType::Internal;
    // 4 bits per quality level: Low bits 0-3, Medium 4-7, High 8-11.
    uint32_t acheTypeValue = 0;
    int32_t PackageVersion = 0;
    int32_t PackageId = 0;
    std::vector<std::string> DependsAssetBundles;
    // Set while this record belongs to pending version data and differs
    // from the installed record (or the device has none): the file in the
    // download folder is then the installed bundle, not this one, whatever
    // its size says. Never stored in a file.
    bool PendingChange = false;

    bool CacheType(ApplicationQuality quality, AssetBundleCacheType type) const;
    AssetBundleCacheType CacheType(ApplicationQuality quality) const;
    // Stores and returns the new flags; `type` is not masked to 4 bits.
    uint32_t SetCacheType(ApplicationQuality quality, AssetBundleCacheType type);
    uint32_t SetCacheType(ApplicationQuality quality, uint32_t type);

    // "" for Web, the download folder's path for Update, the packaged root's
    // otherwise. Raises UnsafePathError for a name that would leave them.
    std::string AssetBundlePath() const;
    // The packaged file's size in thousands of bytes, remainder dropped; 0
    // when it is not there.
    float CurrentFileSize() const;
    // Local: true without a look. Otherwise the file at `filePath` must be
    // there and match the MD5 (DownLoadMD5Check) or the size; an MD5 failure
    // raises.
    bool CheckInPath(const std::string& filePath) const;
    // CheckInPath of the downloaded copy; failures are reported and give
    // false. A PendingChange record has no downloaded copy yet.
    bool IsExist() const;
    bool VerifyIntegrity(const AssetBundleInfo* compare) const;

    // The old record form.
    void Serialize(ByteWriter* ms) const;
    void Unserialize(BinaryReader* reader);
    // The new record form: the absolute end offset, then the three groups.
    void SerializeNew(ByteWriter* writer) const;
    void DeserializeNew(BinaryReader* reader);
    void Serialize_V1(ByteWriter& writer) const;
    void Serialize_V2(ByteWriter& writer) const;
    void Serialize_V3(ByteWriter& writer) const;
    void Deserialize_V1(BinaryReader& reader);
    void Deserialize_V2(BinaryReader& reader);
    void Deserialize_V3(BinaryReader& reader);

    std::string ToString() const;
};

}  // namespace FrameWork
