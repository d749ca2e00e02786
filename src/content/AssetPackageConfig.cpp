/*
 * Turns the split-package configuration's binary form into two ordered tables and back, and uses
 * the entry table to find the package that holds an asset. Deserialize and Serialize walk the same
 * fields in the same order, so a change to one layout needs the matching change in the other. The
 * result of the last read is kept beside the tables, and IsUsable combines both to decide whether
 * writing is allowed. Path lookup needs only the entry table and does not consult that result.
 */
#include "content/AssetPackageConfig.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "content/AssetBundleVersionControl.h"
#include "content/ByteWriter.h"
#include "content/ContentFile.h"
#include "content/ContentNames.h"
#include "framework/BinaryReader.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"
#include "framework/Util.h"

namespace FrameWork {

namespace {

// The smallest encodings: an entry is an int32, four empty strings and two
// bools; an item an id and two counts. Reservations never exceed what the
// remaining bytes could hold.
constexpr size_t kMinEntryBytes = 4 + 4 + 2;
constexpr size_t kMinItemBytes = 4 + 4 + 4;

// Rejects a negative count before callers cast it to size_t, where -1 would become an enormous
// reservation. The exception ends in Deserialize's catch-all.
int32_t ReadCount(BinaryReader& reader, const char* what) {
    int32_t count = reader.ReadInt32();
    if (count < 0)
        throw std::out_of_range(fmt::format("Failed to read {}: the count {} is negative.", what, count));
    return count;
}

// A name of an entry may be empty (not set); when set it must stay inside
// its folder.
std::string ReadOptionalName(BinaryReader& reader, const char* what) {
    std::string name = reader.ReadString();
    if (!name.empty()) ContentNames::CheckRelativeName(name, what);
    return name;
}

// Counts only non-empty pieces between slashes, so leading, trailing and doubled slashes add
// nothing: "/" gives 0, "/dlc1/" gives 1 and "/dlc1/maps" gives 2.
size_t SegmentCount(std::string_view path) {
    size_t count = 0;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) ++count;
        start = end + 1;
    }
    return count;
}

}  // namespace

// A configuration that was never read passes when both tables are present, since an empty optional
// differs from one holding false. This lets tables filled by code be written.
bool AssetPackageConfig::IsUsable() const {
    return AssetPackagePaths && AssetPackageItems && m_lastDeserialize != std::optional<bool>(false);
}

bool AssetPackageConfig::Deserialize(std::string_view buffer) {
    // Set to false before anything is parsed, so every early exit leaves the object marked as
    // failed; only the last step changes it to true.
    m_lastDeserialize = false;
    try {
        BinaryReader reader(buffer);
        PackageConfigVersion = reader.ReadInt32();
        int32_t entries = ReadCount(reader, "the package entries");
        if (AssetPackagePaths)
            AssetPackagePaths->Clear();
        else
            AssetPackagePaths.emplace();
        // The stated count is capped by what the data could hold: a count of 1,000,000 with 50
        // bytes left reserves 50 / 10 = 5 slots. The loop still runs to the full count and fails
        // when the data runs out.
        AssetPackagePaths->Reserve(
            std::min(static_cast<size_t>(entries), reader.Remaining() / kMinEntryBytes));
        for (int32_t i = 0; i < entries; ++i) {
            auto entry = std::make_shared<AssetPackagePath>();
            entry->PackageVersion = reader.ReadInt32();
            entry->DataPath = reader.ReadString();
            ContentNames::CheckPackagePath(entry->DataPath, "the package path");
            entry->MapBundlePath = ReadOptionalName(reader, "the map bundle path");
            entry->MapAssetPath = ReadOptionalName(reader, "the map asset path");
            entry->VersionDataPath = ReadOptionalName(reader, "the version data path");
            entry->Builtin = reader.ReadBoolean();
            entry->IgnoreMapping = reader.ReadBoolean();
            // The key is copied out first because the order in which call arguments are evaluated
            // is unspecified, and reading it through an entry already moved from would dereference
            // null.
            std::string key = entry->DataPath;
            AssetPackagePaths->Set(key, std::move(entry));
        }

        int32_t items = ReadCount(reader, "the package items");
        if (AssetPackageItems)
            AssetPackageItems->Clear();
        else
            AssetPackageItems.emplace();
        AssetPackageItems->Reserve(std::min(static_cast<size_t>(items), reader.Remaining() / kMinItemBytes));
        for (int32_t i = 0; i < items; ++i) {
            auto item = std::make_shared<AssetPackageItem>(reader.ReadInt32());
            int32_t paths = ReadCount(reader, "the package paths of an item");
            // Even an empty string takes one byte for its length, so the remaining byte count is
            // an upper limit on the number of paths.
            item->PackageItems.reserve(std::min(static_cast<size_t>(paths), reader.Remaining()));
            for (int32_t p = 0; p < paths; ++p) {
                std::string path = reader.ReadString();
                ContentNames::CheckPackagePath(path, "the package path of an item");
                item->PackageItems.push_back(std::move(path));
            }
            int32_t dependencies = reader.ReadInt32();
            // Goes through AddDependency, so an id repeated in the data is kept once, at its first
            // position.
            for (int32_t d = 0; d < dependencies; ++d) item->AddDependency(reader.ReadInt32());
            int32_t id = item->PackageId;
            AssetPackageItems->Set(id, std::move(item));
        }
    } catch (...) {
        // The tables keep whatever was filled so far, but the false result makes IsUsable refuse
        // them.
        return false;
    }
    m_lastDeserialize = true;
    return true;
}

void AssetPackageConfig::Serialize() {
    const auto* config = GameConfig::Config();
    if (!config)
        throw std::logic_error(
            "Failed to write the split-package configuration: no configuration is installed.");
    Serialize(PathTool::CombineChecked(PathTool::DownLoadPath(), config->AssetSplitPackageConfigPath));
}

void AssetPackageConfig::Serialize(const std::string& versionDataPath) {
    if (!IsUsable()) {
        Util::LogFirebaseException(fmt::format(
            "Failed to write the split-package configuration '{}': {}.", versionDataPath,
            m_lastDeserialize == std::optional<bool>(false) ? "its last read failed" : "a table is absent"));
        return;
    }
    // The whole content is built in memory first, so the file is not touched until every field has
    // been encoded.
    ByteWriter writer;
    writer.WriteInt32(PackageConfigVersion);
    writer.WriteInt32(static_cast<int32_t>(AssetPackagePaths->Count()));
    for (const auto& slot : *AssetPackagePaths) {
        const AssetPackagePath& entry = *slot.value;
        writer.WriteInt32(entry.PackageVersion);
        writer.WriteString(entry.DataPath);
        writer.WriteString(entry.MapBundlePath);
        writer.WriteString(entry.MapAssetPath);
        writer.WriteString(entry.VersionDataPath);
        writer.WriteBoolean(entry.Builtin);
        writer.WriteBoolean(entry.IgnoreMapping);
    }
    writer.WriteInt32(static_cast<int32_t>(AssetPackageItems->Count()));
    for (const auto& slot : *AssetPackageItems) {
        const AssetPackageItem& item = *slot.value;
        writer.WriteInt32(item.PackageId);
        writer.WriteInt32(static_cast<int32_t>(item.PackageItems.size()));
        for (const auto& path : item.PackageItems) writer.WriteString(path);
        writer.WriteInt32(static_cast<int32_t>(item.Dependencies.size()));
        for (int32_t id : item.Dependencies) writer.WriteInt32(id);
    }
    // The folder must exist before the write, because the temporary file is created ahead of the
    // rename.
    ContentFile::CreateParentFolder(versionDataPath);
    ContentFile::WriteAtomic(versionDataPath, writer.Data());
}

std::optional<std::string> AssetPackageConfig::CheckPathPackage(const std::string& assetPath) {
    auto config = AssetBundleVersionControl::Instance().GetPackageConfig();
    if (!config) return std::nullopt;
    return config->FindPathPackage(assetPath);
}

std::optional<std::string> AssetPackageConfig::FindPathPackage(const std::string& assetPath) const {
    if (!AssetPackagePaths) return std::nullopt;
    std::string path = assetPath;
    // With a DataPath of "/Res", "Assets/Res/dlc1/a.prefab" becomes "dlc1/a.prefab", and the slash
    // added below makes it "/dlc1/a.prefab", the form package paths are compared in. With no
    // configuration installed the prefix stays.
    if (const auto* config = GameConfig::Config()) {
        std::string prefix = "Assets" + config->DataPath + "/";
        if (path.starts_with(prefix)) path = ContentNames::ReplaceAll(path, prefix, "");
    }
    if (!path.starts_with('/')) path.insert(path.begin(), '/');

    std::vector<const std::string*> packages;
    packages.reserve(AssetPackagePaths->Count());
    for (const auto& slot : *AssetPackagePaths) packages.push_back(&slot.key);
    // Deeper packages are tried first, so "/dlc1/maps" wins over "/dlc1", and "/" with 0 segments
    // comes last as the catch-all. The stable sort keeps table order among equal depths. Sorting
    // pointers avoids copying keys and relies on the table staying unchanged during the call.
    std::stable_sort(packages.begin(), packages.end(), [](const std::string* a, const std::string* b) {
        return SegmentCount(*a) > SegmentCount(*b);
    });
    for (const std::string* package : packages) {
        // Trailing slashes are trimmed for the comparison only, which turns "/" into an empty root
        // that matches everything; the caller gets the key as registered.
        std::string_view root = *package;
        while (!root.empty() && root.back() == '/') root.remove_suffix(1);
        // "/dlc1" holds "/dlc1" and "/dlc1/..." but not "/dlc10/...".
        if (root.empty() || path == root || (path.starts_with(root) && path[root.size()] == '/'))
            return *package;
    }
    return std::nullopt;
}

std::string AssetPackageConfig::ToString() const {
    return fmt::format("AssetPackageConfig-{}", PackageConfigVersion);
}

}  // namespace FrameWork
