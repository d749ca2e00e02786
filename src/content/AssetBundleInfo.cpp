/*
 * Keeps one bundle's record: its cache flags per quality level, the checks of its file, and its
 * stored form. The flags share one number, which GroupShift and the masks split into groups of 4
 * bits. The file checks depend on Rounting and meet in CheckInPath, which IsExist and
 * VerifyIntegrity call for downloaded bundles. The stored form is made of three groups, written
 * and read in the same order; the old form has just the first, and the new form puts an end offset
 * before all three.
 */
#include "content/AssetBundleInfo.h"

#include <stdexcept>

#include <fmt/format.h>

#include "content/ByteWriter.h"
#include "content/ContentNames.h"
#include "content/ReaderSeek.h"
#include "framework/BinaryReader.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "framework/Util.h"

namespace FrameWork {

namespace {

constexpr const char* kWriterNil = "AssetBundle Info Serialize BinaryWriter nil";
constexpr const char* kReaderNil = "AssetBundle Info Unserialize BinaryReader nil";

// Gives the lowest bit of a level's group. A quality without a group gives -1, which callers must
// test before they shift.
int GroupShift(ApplicationQuality quality) {
    switch (quality) {
        case ApplicationQuality::Low:
            return 0;
        case ApplicationQuality::Medium:
            return 4;
        case ApplicationQuality::High:
            return 8;
        default:
            return -1;
    }
}

}  // namespace

bool AssetBundleInfo::CacheType(ApplicationQuality quality, AssetBundleCacheType type) const {
    int shift = GroupShift(quality);
    if (shift < 0) return false;
    // With flags 0x140, Medium shifts to 0x14: asking for Inside (4) gives 4, so true, and asking
    // for RESIDENT (1) gives 0, so false. Asking for NONE is false whatever is stored.
    return (((acheTypeValue >> shift) & static_cast<uint32_t>(type)) & 0xFu) != 0;
}

AssetBundleCacheType AssetBundleInfo::CacheType(ApplicationQuality quality) const {
    int shift = GroupShift(quality);
    if (shift < 0) return AssetBundleCacheType::NONE;
    // The result can combine flags: a group of 5 is RESIDENT and Inside together and equals no
    // single enumerator, so compare bits, not whole values.
    return static_cast<AssetBundleCacheType>((acheTypeValue >> shift) & 0xFu);
}

uint32_t AssetBundleInfo::SetCacheType(ApplicationQuality quality, AssetBundleCacheType type) {
    return SetCacheType(quality, static_cast<uint32_t>(type));
}

uint32_t AssetBundleInfo::SetCacheType(ApplicationQuality quality, uint32_t type) {
    // Each case clears its own group and keeps the other two. Setting Medium to 4 in 0x121 leaves
    // 0x101, then adds 0x40, giving 0x141. A type above 15 would spill into the next group: 0x12
    // for Medium also sets a High bit. An unknown quality changes nothing.
    switch (quality) {
        case ApplicationQuality::Low:
            acheTypeValue = type | (acheTypeValue & 0xFFF0u);
            break;
        case ApplicationQuality::Medium:
            acheTypeValue = (acheTypeValue & 0xFF0Fu) | (type << 4);
            break;
        case ApplicationQuality::High:
            acheTypeValue = (acheTypeValue & 0xF0FFu) | (type << 8);
            break;
        default:
            break;
    }
    return acheTypeValue;
}

std::string AssetBundleInfo::AssetBundlePath() const {
    switch (Rounting) {
        case RountingType::Web:
            return {};
        case RountingType::Update:
            return PathTool::CombineChecked(PathTool::DownLoadPath(), assetBundleName);
        default:
            return PathTool::CombineChecked(PathTool::AssetBundleBuildPath, assetBundleName);
    }
}

float AssetBundleInfo::CurrentFileSize() const {
    std::string path = PathTool::AssetBundleBuildPath + "/" + assetBundleName;
    if (!FileHelper::FileExists(path)) return 0;
    // Looks at the packaged root whatever Rounting says; a file of 1999 bytes gives 1.
    return static_cast<float>(FileHelper::fileSize(path) / 1000);
}

bool AssetBundleInfo::CheckInPath(const std::string& filePath) const {
    if (Rounting == RountingType::Local) return true;
    if (!FileHelper::FileExists(filePath)) return false;
    const auto* config = GameConfig::Config();
    // The comparison is exact, so md5key must use the same letter case as md5file. Without a
    // loaded config the size check below decides.
    if (config && config->DownLoadMD5Check) return FileHelper::md5file(filePath) == md5key;
    return FileHelper::fileSize(filePath) == static_cast<int64_t>(size);
}

bool AssetBundleInfo::IsExist() const {
    if (Rounting == RountingType::Local) return true;
    // Must come before the file check: an old file of the same size as the new one would pass it.
    if (PendingChange) return false;
    try {
        return CheckInPath(PathTool::CombineChecked(PathTool::DownLoadPath(), assetBundleName));
    } catch (...) {
        // An unsafe name or a failed MD5 ends up here, and the bundle then counts as absent. The
        // exception can only be fetched inside this handler.
        auto error = std::current_exception();
        Util::LogFirebaseException(fmt::format("check file exist failed: {0} - {1} - {2}",
                                               CurrentExceptionTypeAndText(), ExceptionText(error),
                                               assetBundleName));
        return false;
    }
}

bool AssetBundleInfo::VerifyIntegrity(const AssetBundleInfo* compare) const {
    if (Rounting == RountingType::Web) return false;
    // Unlike IsExist, nothing is caught here, so an unsafe name or a failed MD5 raises to the
    // caller. A Local record passes without a look at its file and can then fail only against
    // `compare`.
    if (Rounting == RountingType::Update &&
        (PendingChange || !CheckInPath(PathTool::CombineChecked(PathTool::DownLoadPath(), assetBundleName))))
        return false;
    if (compare && (compare->md5key != md5key || compare->size != size)) return false;
    return true;
}

void AssetBundleInfo::Serialize(ByteWriter* ms) const {
    if (!ms) throw std::invalid_argument(kWriterNil);
    Serialize_V1(*ms);
}

void AssetBundleInfo::Unserialize(BinaryReader* reader) {
    if (!reader) throw std::invalid_argument(kReaderNil);
    // The old form holds only the first group, so the package numbers and dependencies keep
    // whatever values they had.
    Deserialize_V1(*reader);
}

void AssetBundleInfo::SerializeNew(ByteWriter* writer) const {
    if (!writer) throw std::invalid_argument(kWriterNil);
    size_t start = writer->Position();
    // Leaves 4 bytes for the end offset, which is known only after the groups are written. A
    // record starting at 100 with 60 bytes of groups ends at 164, and 164 is then stored at 100.
    writer->Seek(start + 4);
    Serialize_V1(*writer);
    Serialize_V2(*writer);
    Serialize_V3(*writer);
    size_t end = writer->Position();
    writer->Seek(start);
    writer->WriteInt32(static_cast<int32_t>(end));
    // Without this step the next write would land on this record's first group.
    writer->Seek(end);
}

void AssetBundleInfo::DeserializeNew(BinaryReader* reader) {
    if (!reader) throw std::invalid_argument(kReaderNil);
    int32_t end = reader->ReadInt32();
    Deserialize_V1(*reader);
    Deserialize_V2(*reader);
    Deserialize_V3(*reader);
    // Moving on to the stored end lets a record carry further groups after the third. The offset
    // is absolute, so the reader must count positions from the same origin as the writer did.
    SeekForward(*reader, end, "a bundle record");
}

// Both record forms share this group, so a field added here would also change the old form; a new
// field belongs in a later group. The order must match Deserialize_V1.
void AssetBundleInfo::Serialize_V1(ByteWriter& writer) const {
    writer.WriteString(assetBundleName);
    writer.WriteUInt32(size);
    writer.WriteString(md5key);
    writer.WriteInt32(static_cast<int32_t>(Rounting));
    writer.WriteInt32(static_cast<int32_t>(compressionType));
    writer.WriteUInt32(acheTypeValue);
}

void AssetBundleInfo::Serialize_V2(ByteWriter& writer) const {
    writer.WriteInt32(PackageVersion);
    writer.WriteInt32(PackageId);
}

void AssetBundleInfo::Serialize_V3(ByteWriter& writer) const {
    writer.WriteInt32(static_cast<int32_t>(DependsAssetBundles.size()));
    for (const auto& name : DependsAssetBundles) writer.WriteString(name);
}

void AssetBundleInfo::Deserialize_V1(BinaryReader& reader) {
    // Checked in a local first, so a rejected name never replaces assetBundleName.
    std::string name = reader.ReadString();
    ContentNames::CheckBundleName(name, "the bundle name");
    assetBundleName = std::move(name);
    size = reader.ReadUInt32();
    md5key = reader.ReadString();
    Rounting = static_cast<RountingType>(reader.ReadInt32());
    compressionType = static_cast<CompressionType>(reader.ReadInt32());
    acheTypeValue = reader.ReadUInt32();
}

void AssetBundleInfo::Deserialize_V2(BinaryReader& reader) {
    PackageVersion = reader.ReadInt32();
    PackageId = reader.ReadInt32();
}

void AssetBundleInfo::Deserialize_V3(BinaryReader& reader) {
    // A record that is read into again must not keep its earlier dependencies.
    DependsAssetBundles.clear();
    int32_t count = reader.ReadInt32();
    if (count < 0)
        throw std::out_of_range(fmt::format(
            "Failed to read the dependencies of '{}': the count {} is negative.", assetBundleName, count));
    // Every name takes at least its length byte, so what remains bounds the
    // room to reserve.
    DependsAssetBundles.reserve(std::min(static_cast<size_t>(count), reader.Remaining()));
    // A count of 1000000 with 50 bytes left reserves room for 50 names at most, and the loop then
    // fails on the read that runs out of bytes.
    for (int32_t i = 0; i < count; ++i) {
        std::string name = reader.ReadString();
        ContentNames::CheckRelativeName(name, "the dependency name");
        DependsAssetBundles.push_back(std::move(name));
    }
}

std::string AssetBundleInfo::ToString() const {
    return fmt::format(
        "name:{0},Size:{1} Kb,Md5:{2},Routing:{3},compressionType:{4},PackageVersion:{5},PackageID:{6}\n",
        assetBundleName, size, md5key, RountingTypeName(Rounting), CompressionTypeName(compressionType),
        PackageVersion, PackageId);
}

}  // namespace FrameWork
