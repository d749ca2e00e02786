/*
 * Reads, holds and writes the version data of one package: a short header and a dictionary of
 * bundle records by name. Both binary layouts can be read, but only the new one is written. A read
 * builds a Parsed on the side; Commit moves it into the object once the whole buffer has parsed,
 * and DeserializeFailed empties the object otherwise. The dictionary object is shared with the
 * registry's index, so it is changed in place and under the catalogue lock.
 */
#include "content/AssetBundleVersionInfo.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "content/ByteWriter.h"
#include "content/CatalogueLock.h"
#include "content/ContentFile.h"
#include "content/ContentNames.h"
#include "content/ReaderSeek.h"
#include "framework/BinaryReader.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/Util.h"

namespace FrameWork {

namespace {

// Smallest record encodings, used to bound what a count may reserve: the
// old form is a name, a size, an MD5 and three int32; the new one adds the
// end offset, two int32 and the dependency count.
constexpr size_t kMinOldRecordBytes = 1 + 4 + 1 + 3 * 4;
// The old form comes to 18 bytes and the new one to 4 + 18 + 8 + 4 = 34, with one length byte for
// an empty string.
constexpr size_t kMinNewRecordBytes = 4 + kMinOldRecordBytes + 2 * 4 + 4;

}  // namespace

// What one read produced; the object takes it only when the whole file read.
struct AssetBundleVersionInfo::Parsed {
    // Tells Commit which of the object's two file names the header's name replaces.
    bool newLayout = true;
    // Stays 0 for the old layout, whose file carries no version number.
    int32_t versionCode = 0;
    std::string packVersion;
    std::string pathVersion;
    int32_t packageVersion = 0;
    std::string relativeName;
    int32_t targetPlatform = 0;
    int32_t count = 0;
    ApkBuildType buildType = ApkBuildType::Normal;
    RecordDictionary records;

    // Both layouts share this field order. A name that is present is checked here because it is
    // later joined to a folder for writing; an empty one is allowed, since the name getters then
    // derive one.
    void ReadHeader(BinaryReader& reader) {
        packVersion = reader.ReadString();
        pathVersion = reader.ReadString();
        packageVersion = reader.ReadInt32();
        relativeName = reader.ReadString();
        if (!relativeName.empty()) ContentNames::CheckRelativeName(relativeName, "the version data name");
        targetPlatform = reader.ReadInt32();
        count = reader.ReadInt32();
        buildType = static_cast<ApkBuildType>(reader.ReadInt32());
    }

    void AddRecord(std::shared_ptr<AssetBundleInfo> record) {
        // The name lives in the record, which the dictionary keeps alive.
        const std::string& name = record->assetBundleName;
        // The record is copied, not moved: name refers into it, and the message still reads name
        // after a refused Add. One duplicate rejects the whole file.
        if (!records.Add(name, record))
            throw std::invalid_argument(
                fmt::format("Failed to read the version data: '{}' is listed twice.", name));
    }

    // The count comes from the file, so it is capped by what the remaining bytes can hold: with
    // 340 bytes left and 1000000 new records claimed, room for 10 is reserved. A negative count
    // reserves nothing, and the record loop then does not run.
    void Reserve(const BinaryReader& reader, size_t minRecordBytes) {
        if (count > 0)
            records.Reserve(std::min(static_cast<size_t>(count), reader.Remaining() / minRecordBytes));
    }
};

AssetBundleVersionInfo::AssetBundleVersionInfo(std::string packagePath)
    : PackagePathName(std::move(packagePath)), m_AssetBundleInfos(std::make_shared<RecordDictionary>()) {}

// Puts new_ before the file name, so "a/ver.bytes" becomes "a/new_ver.bytes". A file name that
// already starts with it comes back unchanged, so converting twice does no harm.
std::string AssetBundleVersionInfo::ConvertPath(const std::string& path) {
    std::string fileName(ContentNames::FileName(path));
    if (fileName.starts_with("new_")) return path;
    return ContentNames::ReplaceAll(path, fileName, "new_" + fileName);
}

// Appends the package path, with slashes turned to underscores, straight onto the configured stem:
// for "ver.bytes", the path "a/b" gives "vera_b.bytes". An empty path or "/" keeps the configured
// name.
std::string AssetBundleVersionInfo::GenerateVersionDataFileName(const std::string& path) {
    const auto* config = GameConfig::Config();
    if (!config) throw std::logic_error("Failed to name the version data: no configuration is installed.");
    const std::string& name = config->VersionDataFileName;
    std::string stem(ContentNames::FileNameWithoutExtension(name));
    std::string newStem = stem;
    if (!path.empty() && path != "/") {
        std::string suffix = path;
        std::replace(suffix.begin(), suffix.end(), '/', '_');
        newStem += suffix;
    }
    return ContentNames::ReplaceAll(name, stem, newStem);
}

// Filled on first use, and again after a read has left it empty. The reference is to the member
// itself, so its text can change with the next read.
const std::string& AssetBundleVersionInfo::VersionFileRelativePath() {
    if (_relativeFilePath.empty()) _relativeFilePath = GenerateVersionDataFileName(PackagePathName);
    return _relativeFilePath;
}

// Derived only while empty, so a name that Commit took from a file takes precedence.
const std::string& AssetBundleVersionInfo::NewVersionFileRelativePath() {
    if (_newRelativeFilePath.empty()) _newRelativeFilePath = ConvertPath(VersionFileRelativePath());
    return _newRelativeFilePath;
}

// Only the name of the layout just read is replaced; the other one stays. With an empty name in
// the header, the next getter call derives one again.
void AssetBundleVersionInfo::Commit(Parsed&& parsed) {
    m_PackVersion = std::move(parsed.packVersion);
    m_PathVersion = std::move(parsed.pathVersion);
    PackageVersion = parsed.packageVersion;
    if (parsed.newLayout)
        _newRelativeFilePath = std::move(parsed.relativeName);
    else
        _relativeFilePath = std::move(parsed.relativeName);
    nTargetPlatform = parsed.targetPlatform;
    filecount = parsed.count;
    apkbuildType = parsed.buildType;
    {
        // The contents are moved into the existing dictionary instead of swapping the pointer,
        // because the registry's index may hold the same object and would otherwise keep serving
        // the old records.
        auto guard = CatalogueLock::Write();
        *m_AssetBundleInfos = std::move(parsed.records);
    }
    m_deserializeVersionCode = parsed.versionCode;
    m_lastReadFailed = false;
}

// Code -1 makes GetDeserializeProtoName answer with no name. The new-layout file name is left
// alone on purpose: LoadBundleInfoConfig uses it to find the packaged copy after a broken
// download.
void AssetBundleVersionInfo::DeserializeFailed() {
    m_deserializeVersionCode = -1;
    {
        auto guard = CatalogueLock::Write();
        m_AssetBundleInfos->Clear();
    }
    m_PackVersion.reset();
    m_PathVersion.reset();
    _relativeFilePath.clear();
    PackageVersion = 0;
    filecount = 0;
    nTargetPlatform = 0;
    apkbuildType = ApkBuildType::Normal;
    m_lastReadFailed = true;
}

bool AssetBundleVersionInfo::DeserializeNew(std::string_view buffer) {
    return ReadLayout(buffer, true);
}

bool AssetBundleVersionInfo::Deserialize(std::string_view buffer) {
    return ReadLayout(buffer, false);
}

bool AssetBundleVersionInfo::ReadLayout(std::string_view buffer, bool newLayout) {
    // Empty input changes nothing, not even m_lastReadFailed, whereas a failure further down wipes
    // the object.
    if (buffer.empty()) return false;
    Parsed parsed;
    parsed.newLayout = newLayout;
    try {
        BinaryReader reader(buffer);
        int32_t recordsOffset = 0;
        if (newLayout) {
            parsed.versionCode = reader.ReadInt32();
            recordsOffset = reader.ReadInt32();
        }
        parsed.ReadHeader(reader);
        // The header's second number is the position of the first record, as SerializeVersionNew
        // stores it. Going there by offset passes over any bytes between the known fields and the
        // records.
        if (newLayout) SeekForward(reader, recordsOffset, "the version data header");
        parsed.Reserve(reader, newLayout ? kMinNewRecordBytes : kMinOldRecordBytes);
        for (int32_t i = 0; i < parsed.count; ++i) {
            auto record = std::make_shared<AssetBundleInfo>();
            if (newLayout)
                record->DeserializeNew(&reader);
            else
                record->Unserialize(&reader);
            parsed.AddRecord(std::move(record));
        }
    } catch (...) {
        DeserializeFailed();
        return false;
    }
    Commit(std::move(parsed));
    return true;
}

// A missing file, or one that gives no bytes, returns false and leaves the object as it was,
// because the empty view ends ReadLayout at once.
bool AssetBundleVersionInfo::DeserializeNew(std::string path, bool convertPath) {
    try {
        if (convertPath) path = ConvertPath(path);
    } catch (...) {
        return false;
    }
    if (!FileHelper::FileExists(path)) return false;
    auto bytes = FileHelper::ReadPersistentFileBytes(path);
    return DeserializeNew(bytes ? std::string_view(*bytes) : std::string_view{});
}

// Lays out the version at byte 0, the record offset at byte 4 and the header from byte 8. Seek(8)
// leaves a gap for the offset, which is known only once the strings are written. Absent version
// strings are written as empty ones.
bool AssetBundleVersionInfo::SerializeVersionNew(const std::string& path) {
    m_serializeVersionCode = 1;
    try {
        ByteWriter writer;
        writer.WriteInt32(m_serializeVersionCode);
        writer.Seek(8);
        writer.WriteString(m_PackVersion.value_or(""));
        writer.WriteString(m_PathVersion.value_or(""));
        writer.WriteInt32(PackageVersion);
        writer.WriteString(NewVersionFileRelativePath());
        writer.WriteInt32(nTargetPlatform);
        {
            // One lock spans the count and the records, so the two agree. The count is taken from
            // the dictionary, not from filecount.
            auto guard = CatalogueLock::Read();
            writer.WriteInt32(static_cast<int32_t>(m_AssetBundleInfos->Count()));
            writer.WriteInt32(static_cast<int32_t>(apkbuildType));
            // With a header that ends at byte 60, the number 60 goes to byte 4 and the writer
            // returns to 60 for the records.
            size_t recordsStart = writer.Position();
            writer.Seek(4);
            writer.WriteInt32(static_cast<int32_t>(recordsStart));
            writer.Seek(recordsStart);
            for (const auto& slot : *m_AssetBundleInfos) slot.value->SerializeNew(&writer);
        }
        // The lock is already released, so a slow disk does not hold up other users of the
        // catalogue.
        ContentFile::WriteAtomic(path, writer.Data());
        return true;
    } catch (...) {
        Util::LogFirebaseException(
            fmt::format("Failed to write the version data '{}': {}", path, CurrentExceptionTypeAndText()));
        return false;
    }
}

// Exceptions from creating the folder or converting the path leave this method; only the write
// itself is reported and turned into false. The conversion changes the file name, so the folder
// can be created first.
bool AssetBundleVersionInfo::SerializeNew(std::string path, bool convertPath) {
    ContentFile::CreateParentFolder(path);
    if (convertPath) path = ConvertPath(path);
    return SerializeVersionNew(path);
}

bool AssetBundleVersionInfo::SerializeNew(const PathFunc& pathFunc) {
    std::string path;
    try {
        // An empty function is turned into an exception so that it is reported by the same path as
        // one that throws.
        if (!pathFunc) throw std::invalid_argument("no path function was given");
        path = pathFunc(NewVersionFileRelativePath());
    } catch (...) {
        Util::LogFirebaseException(fmt::format("Failed to write the version data of '{}': {}",
                                               PackagePathName, CurrentExceptionTypeAndText()));
        return false;
    }
    return SerializeNew(std::move(path), false);
}

// Copies the pointers, not the records: the list stays fixed while the records remain shared with
// the dictionary.
std::vector<std::shared_ptr<AssetBundleInfo>> AssetBundleVersionInfo::InfoList() const {
    auto guard = CatalogueLock::Read();
    std::vector<std::shared_ptr<AssetBundleInfo>> out;
    out.reserve(m_AssetBundleInfos->Count());
    for (const auto& slot : *m_AssetBundleInfos) out.push_back(slot.value);
    return out;
}

std::shared_ptr<AssetBundleInfo> AssetBundleVersionInfo::GetABInfoWithIndex(int /*index*/) const {
    return nullptr;
}

std::shared_ptr<AssetBundleInfo> AssetBundleVersionInfo::GetAssetInfo(
    std::string_view assetBundleName) const {
    auto guard = CatalogueLock::Read();
    const auto* found = m_AssetBundleInfos->Find(assetBundleName);
    return found ? *found : nullptr;
}

void AssetBundleVersionInfo::AddAssetInfo(const std::shared_ptr<AssetBundleInfo>& info) {
    if (!info) return;
    auto guard = CatalogueLock::Write();
    // Add refuses a name that is present, so an older record of that name has to go first. The new
    // one is routed to Update, which makes CheckDownloadedRecords look for its file in the
    // download folder.
    m_AssetBundleInfos->Remove(info->assetBundleName);
    info->Rounting = RountingType::Update;
    m_AssetBundleInfos->Add(info->assetBundleName, info);
    filecount = static_cast<int32_t>(m_AssetBundleInfos->Count());
}

void AssetBundleVersionInfo::RemoveAssetInfo(std::string_view name) {
    auto guard = CatalogueLock::Write();
    m_AssetBundleInfos->Remove(name);
}

// Removes the record only when MD5 and size match as well, so a caller holding outdated values
// cannot drop a newer record of the same name.
void AssetBundleVersionInfo::RemoveAssetInfo(std::string_view name, std::string_view md5, uint32_t size) {
    auto guard = CatalogueLock::Write();
    const auto* found = m_AssetBundleInfos->Find(name);
    if (!found) return;
    const AssetBundleInfo& record = **found;
    if (record.assetBundleName != name || record.md5key != md5 || record.size != size) return;
    // The reference into the dictionary may dangle after this, so record is not used again.
    m_AssetBundleInfos->Remove(name);
    --filecount;
}

void AssetBundleVersionInfo::RemoveAllAssetInfo() {
    auto guard = CatalogueLock::Write();
    m_AssetBundleInfos->Clear();
}

// Changes the shared records themselves, so every holder of them sees the new routing.
void AssetBundleVersionInfo::SetAssetBundleInfoRouting(RountingType type) {
    auto guard = CatalogueLock::Write();
    m_AssetBundleInfos->ForEach(
        [type](const std::string&, std::shared_ptr<AssetBundleInfo>& record) { record->Rounting = type; });
}

bool AssetBundleVersionInfo::ChcekAssetInfo(std::string_view name, std::string_view md5,
                                            uint32_t size) const {
    auto guard = CatalogueLock::Read();
    const auto* found = m_AssetBundleInfos->Find(name);
    if (!found) return false;
    const AssetBundleInfo& record = **found;
    return record.assetBundleName == name && record.md5key == md5 && record.size == size;
}

bool AssetBundleVersionInfo::CheckResourceCorrect() const {
    // The file checks run outside the lock, on copies of the fields they
    // need, so a long check never holds up the main thread's changes.
    std::vector<AssetBundleInfo> checks;
    {
        auto guard = CatalogueLock::Read();
        checks.reserve(m_AssetBundleInfos->Count());
        for (const auto& slot : *m_AssetBundleInfos) {
            const AssetBundleInfo& record = *slot.value;
            // Only these four fields reach IsExist; if it comes to need another, that one has to
            // be copied here too.
            AssetBundleInfo& check = checks.emplace_back();
            check.assetBundleName = record.assetBundleName;
            check.size = record.size;
            check.md5key = record.md5key;
            check.Rounting = record.Rounting;
        }
    }
    // Stops at the first bundle that is not there; an empty dictionary counts as correct.
    for (const auto& check : checks)
        if (!check.IsExist()) return false;
    return true;
}

uint64_t AssetBundleVersionInfo::TotalFileSize() const {
    auto guard = CatalogueLock::Read();
    // A 64-bit sum, because three bundles of 2000000000 bytes already exceed 32 bits.
    uint64_t total = 0;
    for (const auto& slot : *m_AssetBundleInfos) total += slot.value->size;
    return total;
}

// The index is a layout version code. The -1 left by a failed read falls outside the range and
// gives no name.
std::optional<std::string> AssetBundleVersionInfo::GetSerializeProtoDisplayName(int index) {
    if (index < 0 || static_cast<size_t>(index) >= SerializeProtoNames.size()) return std::nullopt;
    return SerializeProtoNames[static_cast<size_t>(index)];
}

std::optional<std::string> AssetBundleVersionInfo::GetSerializeProtoName() const {
    return GetSerializeProtoDisplayName(m_serializeVersionCode);
}

std::optional<std::string> AssetBundleVersionInfo::GetDeserializeProtoName() const {
    return GetSerializeProtoDisplayName(m_deserializeVersionCode);
}

// The figure labelled as size is filecount, a number of bundles and not of bytes.
std::string AssetBundleVersionInfo::ToString() const {
    std::string out = fmt::format(
        "内核版本version:{0},资源版本PathVersion:{1},分包ID,PackageVersion:{2},AssetBundle Size:{3}\n",
        m_PackVersion.value_or(""), m_PathVersion.value_or(""), PackageVersion, filecount);
    auto guard = CatalogueLock::Read();
    for (const auto& slot : *m_AssetBundleInfos) out += slot.value->ToString();
    return out;
}

}  // namespace FrameWork
