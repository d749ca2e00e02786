/*
 * Packs a content folder in two stages. It first assigns every file to a package, a bundle and a
 * directory key, collecting the bytes in memory. It then writes the bundles, and after them each
 * package's version data and map bundle, because their records hold the size and MD5 of files
 * already on disk. The split-package configuration comes last. The plans are shared through two
 * maps, packages by path and bundles by name, and failures leave as exceptions.
 */
#include "ContentPacker.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include <fmt/format.h>

#include "AssetMapWriter.h"
#include "BundleWriter.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/AssetPackageConfig.h"
#include "content/ContentNames.h"
#include "content/QuikAssetFileMap.h"
#include "framework/FileHelper.h"
#include "framework/GameConfig.h"
#include "framework/PathTool.h"

namespace fs = std::filesystem;

namespace FrameWork::Tools {

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("Failed to pack: " + what + ".");
}

// The file names derive from GameConfig; the packer's record is installed
// for the duration of one run and the previous one put back afterwards.
class ConfigScope {
public:
    explicit ConfigScope(const FrameWorkConfig& config) : m_previous(GameConfig::_Config) {
        GameConfig::_Config = std::make_shared<FrameWorkConfig>(config);
    }
    // Runs when packing throws as well, so a failed run also gives the caller its configuration
    // back.
    ~ConfigScope() { GameConfig::_Config = m_previous; }
    ConfigScope(const ConfigScope&) = delete;
    ConfigScope& operator=(const ConfigScope&) = delete;

private:
    std::shared_ptr<FrameWorkConfig> m_previous;
};

// Changes ASCII letters only, so bundle names do not depend on the locale and the bytes of UTF-8
// characters stay as they are.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot read '" + file.string() + "'");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The manifest is left out only at the top of the folder, as the whole relative path is compared.
// A leading dot in any part hides everything below it, so ".cache/a.png" is skipped like ".a.png".
bool Skipped(const fs::path& relative) {
    if (relative == PackManifest::FileName) return true;
    for (const auto& part : relative)
        if (!part.empty() && part.string().front() == '.') return true;
    return relative.extension() == ".meta";
}

// Content files in name order, by their relative path with '/'.
std::vector<std::string> ListFiles(const std::string& sourceFolder) {
    std::error_code ec;
    if (!fs::is_directory(sourceFolder, ec)) Fail("'" + sourceFolder + "' is not a folder");
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(sourceFolder)) {
        if (!entry.is_regular_file()) continue;
        fs::path relative = entry.path().lexically_relative(sourceFolder);
        if (Skipped(relative)) continue;
        files.push_back(relative.generic_string());
    }
    // Directory iteration has no defined order. Sorting makes the bundle indices, and with them
    // the map bytes, the same on every run.
    std::sort(files.begin(), files.end());
    return files;
}

// One content bundle while files are being assigned. `perFile` is set by the bundle's first file,
// and later files must match it.
struct BundlePlan {
    std::string package;
    BundleWriter writer;
    std::vector<std::string> assets;
    bool perFile = false;
};

// What is gathered for one package. `manifest` points into the caller's PackManifest, so that must
// outlive the plan. `bundleOrder` keeps the bundles in order of first use, and `packageId` stays 0
// when no item lists the package.
struct PackagePlan {
    const PackManifest::Package* manifest = nullptr;
    std::shared_ptr<AssetPackagePath> entry;
    AssetMapWriter map;
    std::vector<std::string> bundleOrder;
    int32_t packageId = 0;
};

}  // namespace

FrameWorkConfig ContentPacker::MakeConfig(const PackManifest& manifest,
                                          const std::optional<std::string>& configFile) {
    nlohmann::json data = nlohmann::json::object();
    if (configFile) {
        std::string text = ReadAll(*configFile);
        try {
            data = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception& e) {
            Fail("the configuration '" + *configFile + "' is not JSON: " + e.what());
        }
        if (!data.is_object()) Fail("the configuration '" + *configFile + "' is not an object");
    }
    // This is a JSON merge patch: nested objects are merged field by field, and a null in the
    // manifest removes the key that the file had set.
    data.merge_patch(manifest.config);
    return FrameWorkConfig::FromJson(data);
}

// Files are assigned completely before the first bundle is written, so errors in that stage leave
// the output folder untouched. Checks on sizes, dependencies and cache flags run once bundles are
// on disk.
PackResult ContentPacker::Pack(const std::string& sourceFolder, const std::string& outFolder,
                               const PackManifest& manifest, const FrameWorkConfig& config) {
    if (config.VersionDataFileName.empty())
        Fail(
            "the configuration's VersionDataFileName is not set (the application reads its version data by "
            "it)");
    ConfigScope scope(config);
    // Entries carry the full asset path: with a DataPath of "/Data", the file "UI/Hero.png" is
    // stored as "Assets/Data/UI/Hero.png".
    const std::string entryPrefix = "Assets" + config.DataPath + "/";
    const std::string& ext = config.assetBundleExtName;

    // The split-package configuration, in manifest order.
    AssetPackageConfig packageConfig;
    packageConfig.PackageConfigVersion = manifest.packageConfigVersion;
    packageConfig.AssetPackagePaths.emplace();
    packageConfig.AssetPackageItems.emplace();
    std::map<std::string, PackagePlan> packages;
    for (const auto& package : manifest.packages) {
        ContentNames::CheckPackagePath(package.path, "the package path");
        auto entry = std::make_shared<AssetPackagePath>();
        entry->SetPackagePath(package.path);
        entry->SetPackageVersion(package.version);
        entry->Builtin = package.builtin;
        entry->IgnoreMapping = package.ignoreMapping;
        if (!packageConfig.AssetPackagePaths->Add(package.path, entry))
            Fail("package '" + package.path + "' is listed twice");
        packages[package.path] = PackagePlan{&package, entry, {}, {}, 0};
    }
    // Items come after all packages, since each path they list is looked up among them.
    for (const auto& item : manifest.items) {
        auto packed = std::make_shared<AssetPackageItem>(item.id);
        for (const auto& path : item.paths) {
            auto plan = packages.find(path);
            if (plan == packages.end())
                Fail(fmt::format("item {} lists the unknown package '{}'", item.id, path));
            packed->AddSubPackagePath(path);
        }
        for (int32_t id : item.dependencies) packed->AddDependency(id);
        if (!packageConfig.AssetPackageItems->Add(item.id, packed))
            Fail(fmt::format("item {} is listed twice", item.id));
    }
    // A package's records carry the id of the first item that lists it.
    for (auto it = manifest.items.rbegin(); it != manifest.items.rend(); ++it)
        for (const auto& path : it->paths) packages[path].packageId = it->id;

    // Every file to its package, bundle and directory key.
    std::map<std::string, BundlePlan> bundles;
    std::map<std::string, std::string> bundleOwner;  // bundle -> package
    for (const std::string& file : ListFiles(sourceFolder)) {
        auto packagePath = packageConfig.FindPathPackage(file);
        if (!packagePath) Fail("'" + file + "' lies in no package (add a package \"/\")");
        PackagePlan& plan = packages[*packagePath];
        const auto& wanted = *plan.manifest;

        size_t slash = file.rfind('/');
        // The key is the file's directory, or its name without extension at the top level:
        // "UI/Icons/Hero.png" gives "UI/Icons" and "boot.bytes" gives "boot".
        std::string key =
            slash != std::string::npos ? file.substr(0, slash) : file.substr(0, file.rfind('.'));
        if (slash == std::string::npos && file.find('.') == std::string::npos)
            Fail("'" + file + "' lies directly in the folder and has no extension, so no key can name it");

        std::string named;
        // The loop does not stop at a match, so if several bundles list the key, the last one in
        // iteration order is used.
        for (const auto& [bundle, directories] : wanted.bundles)
            if (std::find(directories.begin(), directories.end(), key) != directories.end()) named = bundle;
        // A bundle named by the manifest wins over the per-file list, and also over the rule that
        // top-level files get their own bundle.
        bool perFile = named.empty() &&
                       (slash == std::string::npos ||
                        std::find(wanted.perFile.begin(), wanted.perFile.end(), key) != wanted.perFile.end());
        std::string bundleName;
        if (perFile) {
            size_t dot = file.rfind('.');
            if (dot == std::string::npos)
                Fail("'" + file + "' has no '.', so it cannot have a bundle of its own");
            // "UI/Icons/Hero.png" becomes "ui/icons/hero" plus the extension. "Hero.mat" beside it
            // gets the same name, so the two share one bundle.
            bundleName = Lower(std::string_view(file).substr(0, dot)) + ext;
            // The key can clash with a directory's. In one package, "UI.png" at the top level and
            // "UI/Hero.png" both have the key "UI" but need different indices, and SetDirectory
            // raises.
            plan.map.SetDirectory(key, -1);
        } else {
            // A name from the manifest is used exactly as written: it is not lower-cased and gets
            // no extension.
            bundleName = named.empty() ? Lower(key) + ext : named;
            plan.map.SetDirectory(key, plan.map.BundleIndex(bundleName));
        }
        ContentNames::CheckRelativeName(bundleName, "the bundle name");

        // All packages write into the same output folder, so a bundle name may belong to one
        // package only. The first file to use it claims it.
        auto [owner, first] = bundleOwner.try_emplace(bundleName, *packagePath);
        if (owner->second != *packagePath)
            Fail("bundle '" + bundleName + "' would hold assets of packages '" + owner->second + "' and '" +
                 *packagePath + "'");
        BundlePlan& bundle = bundles[bundleName];
        // The first file fixes the bundle's kind. The directory "UI/Hero" and a per-file
        // "UI/Hero.png" both lead to "ui/hero" plus the extension, and that mix is refused below.
        if (first) {
            bundle.package = *packagePath;
            bundle.perFile = perFile;
            plan.bundleOrder.push_back(bundleName);
        } else if (bundle.perFile != perFile) {
            Fail("bundle '" + bundleName + "' is both a directory's bundle and a file's own bundle");
        }
        bundle.writer.Add(entryPrefix + file, ReadAll(fs::path(sourceFolder) / file));
        bundle.assets.push_back(file);
    }

    PackResult result;
    // Only notes the relative name for the result and returns the checked full path; the caller
    // does the writing.
    auto writeFile = [&](const std::string& relative) {
        result.files.push_back(relative);
        return PathTool::CombineChecked(outFolder, relative);
    };
    // Reads size and MD5 back from the output folder, so the bundle must have been written before
    // this is called.
    auto makeRecord = [&](const std::string& name, const PackagePlan& plan) {
        auto record = std::make_shared<AssetBundleInfo>();
        std::string path = PathTool::CombineChecked(outFolder, name);
        int64_t size = FileHelper::fileSize(path);
        // The record's size field has 32 bits; a larger value would be cut off by the cast below.
        if (size > std::numeric_limits<uint32_t>::max()) Fail("bundle '" + name + "' is larger than 4 GiB");
        record->assetBundleName = name;
        record->size = static_cast<uint32_t>(size);
        record->md5key = FileHelper::md5file(path);
        record->PackageVersion = plan.entry->PackageVersion;
        record->PackageId = plan.packageId;
        if (auto flags = plan.manifest->cache.find(name); flags != plan.manifest->cache.end())
            record->acheTypeValue = flags->second;
        if (auto deps = plan.manifest->dependencies.find(name); deps != plan.manifest->dependencies.end()) {
            for (const auto& dep : deps->second) {
                // A dependency may belong to another package, since bundleOwner covers the content
                // bundles of them all. Map bundles are not in it and cannot be named here.
                if (!bundleOwner.count(dep))
                    Fail("bundle '" + name + "' depends on the unknown bundle '" + dep + "'");
                record->DependsAssetBundles.push_back(dep);
            }
        }
        return record;
    };

    // Every bundle is written before the first record is made.
    for (auto& [name, bundle] : bundles) {
        bundle.writer.Write(writeFile(name));
        result.bundles.push_back(PackedBundle{name, bundle.package, bundle.assets});
    }
    // Records look up dependencies and cache flags by bundle name, so an entry for a bundle that
    // no file produced would go unnoticed without this pass.
    for (const auto& package : manifest.packages) {
        for (const auto& [name, deps] : package.dependencies)
            if (!bundleOwner.count(name))
                Fail("dependencies are given for the unknown bundle '" + name + "'");
        for (const auto& [name, flags] : package.cache)
            if (!bundleOwner.count(name)) Fail("cache flags are given for the unknown bundle '" + name + "'");
    }

    for (const auto& package : manifest.packages) {
        PackagePlan& plan = packages[package.path];
        AssetBundleVersionInfo versionData(package.path);
        versionData.VersionFileRelativePath(plan.entry->VersionDataPath);
        versionData.m_PackVersion = manifest.coreVersion.value_or(config.PackVersion);
        versionData.m_PathVersion = manifest.resourceVersion;
        versionData.PackageVersion = plan.entry->PackageVersion;
        versionData.nTargetPlatform = manifest.targetPlatform;
        versionData.apkbuildType = config.buildtype;
        // Records follow the order of first use, which for content bundles matches the order in
        // which sorted files reached them.
        for (const auto& name : plan.bundleOrder) versionData.AddAssetInfo(makeRecord(name, plan));
        if (!package.ignoreMapping) {
            // The map gets a small bundle of its own with a single entry. Its record follows the
            // content bundles', and it appears in result.files but not in result.bundles.
            BundleWriter mapBundle;
            mapBundle.Add(QuikAssetFileMap::MapAssetName(plan.entry->MapAssetPath), plan.map.Bytes());
            std::string mapName = QuikAssetFileMap::MapBundleFileName(plan.entry->MapBundlePath);
            mapBundle.Write(writeFile(mapName));
            versionData.AddAssetInfo(makeRecord(mapName, plan));
        }
        versionData.SetAssetBundleInfoRouting(manifest.routing);
        std::string target = writeFile(versionData.NewVersionFileRelativePath());
        if (!versionData.SerializeNew(target, false))
            Fail("the version data '" + target + "' could not be written");
    }

    // Comes after all packages, so a failure in one of them leaves this configuration unwritten.
    packageConfig.Serialize(writeFile(config.AssetSplitPackageConfigPath));
    return result;
}

}  // namespace FrameWork::Tools
