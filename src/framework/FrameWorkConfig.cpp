/*
 * Fills the framework configuration from a JSON object and derives names and folders from it.
 * FromJson passes each known key to Read, which picks the conversion by the field's C++ type and
 * throws when the value does not fit. The const methods then compute their answers from the loaded
 * fields on each call. Branch name and CSV folder both go through PlatformBranchl, which reduces
 * the channel to an index into two parallel arrays.
 */
#include "framework/FrameWorkConfig.h"

#include <stdexcept>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"

namespace FrameWork {

// Indexed by the result of PlatformBranchl, as is CSVFolderNames below. Both need the same order,
// and a new branch needs an entry in each.
const std::array<std::string, 3> FrameWorkConfig::branchNames = {"国际服", "国服", "测试服"};
const std::array<std::string, 3> FrameWorkConfig::CSVFolderNames = {"csv/", "csvcn/", "csvbeta/"};

namespace {

// The position of a name is its numeric enum value: EnumFromJson casts the index to the enum and
// ChannelName goes the other way. Inserting a name in the middle would shift the meaning of those
// after it.
constexpr std::array<const char*, 8> kChannelNames = {
    "Unknown", "IOS", "Android", "IOSCN", "AndroidCN", "AndroidHW", "AndroidSAMSUNG", "AndroidBeta"};
// Position equals enum value here as well, so "GoolgePlay" reads as 3. The spelling has to match
// the configuration data exactly.
constexpr std::array<const char*, 6> kBuildTypeNames = {"Normal",     "Mini",           "NormalCompression",
                                                        "GoolgePlay", "GoolgePlay_AAB", "ArtTest"};

// Marked noreturn so that EnumFromJson may end with this call and needs no return value after it.
[[noreturn]] void WrongType(const char* key, const char* expected) {
    throw std::invalid_argument(
        fmt::format("Failed to read configuration field '{}': expected {}.", key, expected));
}

// Accepts a number or a member name, compared case-sensitively: "AndroidCN" gives 4. A number is
// not checked against the list of names, so an enum field can hold a value that has no name.
template <size_t N>
int32_t EnumFromJson(const nlohmann::json& value, const char* key, const std::array<const char*, N>& names) {
    if (value.is_number()) return host::IntegerField<int32_t>(value, key);
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        for (size_t i = 0; i < N; ++i)
            if (text == names[i]) return static_cast<int32_t>(i);
    }
    WrongType(key, "a member name or number");
}

template <class T>
void Read(const nlohmann::json& data, const char* key, T& field) {
    auto it = data.find(key);
    // An absent key leaves the field at its default, which makes each setting optional.
    if (it == data.end()) return;
    const auto& value = *it;
    if constexpr (std::is_same_v<T, bool>) {
        // No conversion between kinds: 1 or "true" is refused for a boolean field, and so is null.
        if (!value.is_boolean()) WrongType(key, "a boolean");
        field = value.get<bool>();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        field = host::IntegerField<int32_t>(value, key);
    } else if constexpr (std::is_same_v<T, float>) {
        field = host::FloatField(value, key);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!value.is_string()) WrongType(key, "a text");
        field = value.get<std::string>();
    } else if constexpr (std::is_same_v<T, ApkBuildType>) {
        field = static_cast<ApkBuildType>(EnumFromJson(value, key, kBuildTypeNames));
    } else if constexpr (std::is_same_v<T, FrameWorkConfig::ChannelEnum>) {
        field = static_cast<FrameWorkConfig::ChannelEnum>(EnumFromJson(value, key, kChannelNames));
    } else {
        // The condition depends on T, so it fails just when Read is instantiated with a type that
        // has no branch above, not whenever the template is parsed.
        static_assert(!sizeof(T), "field type without a reader");
    }
}

}  // namespace

// Starts from a default-constructed configuration and overwrites what the data names. The first
// unsuitable value throws, so a caller does not get a half-filled object. Keys not listed here are
// ignored, which means a misspelled key silently leaves the default. A new setting needs its own
// Read line.
FrameWorkConfig FrameWorkConfig::FromJson(const nlohmann::json& data) {
    if (!data.is_object()) throw std::invalid_argument("Failed to read configuration: expected an object.");
    FrameWorkConfig c;
    Read(data, "DesignResolutionWidth", c.DesignResolutionWidth);
    Read(data, "DesignResolutionHeight", c.DesignResolutionHeight);
    Read(data, "DesignScreenAspect", c.DesignScreenAspect);
    Read(data, "AppName", c.AppName);
    Read(data, "FrameWorkPath", c.FrameWorkPath);
    Read(data, "PackVersion", c.PackVersion);
    Read(data, "BundleVersionCode", c.BundleVersionCode);
    Read(data, "AssetVersion", c.AssetVersion);
    // Enum field: the data may give the name or the number, as for PlatformChannelValue at the
    // end.
    Read(data, "buildtype", c.buildtype);
    Read(data, "DataPath", c.DataPath);
    Read(data, "rootCsv", c.rootCsv);
    Read(data, "rootBinary", c.rootBinary);
    Read(data, "useBinary", c.useBinary);
    Read(data, "supportWidthAdapt", c.supportWidthAdapt);
    Read(data, "assetBundleExtName", c.assetBundleExtName);
    Read(data, "assetBundleBuildPath", c.assetBundleBuildPath);
    Read(data, "AssetInfoMappingBundlePath", c.AssetInfoMappingBundlePath);
    Read(data, "AssetInfoMappingAssetPath", c.AssetInfoMappingAssetPath);
    Read(data, "AssetSplitPackageConfigPath", c.AssetSplitPackageConfigPath);
    Read(data, "DebugMode", c.DebugMode);
    Read(data, "OpenLog", c.OpenLog);
    Read(data, "DebugLua", c.DebugLua);
    Read(data, "FileMapMode", c.FileMapMode);
    Read(data, "RefreshUIScript", c.RefreshUIScript);
    Read(data, "DeCodeAssetBundleName", c.DeCodeAssetBundleName);
    Read(data, "NonProfessional", c.NonProfessional);
    Read(data, "LuaAdditivePackage", c.LuaAdditivePackage);
    Read(data, "LuaByteMode", c.LuaByteMode);
    Read(data, "LuaBundleMode", c.LuaBundleMode);
    Read(data, "ResBundleMode", c.ResBundleMode);
    Read(data, "DownLoadMD5Check", c.DownLoadMD5Check);
    Read(data, "HotUpdate", c.HotUpdate);
    Read(data, "VersionDataFileName", c.VersionDataFileName);
    Read(data, "VersionDataCsvFileName", c.VersionDataCsvFileName);
    Read(data, "LuaAssetBundleName32", c.LuaAssetBundleName32);
    Read(data, "LuaAssetBundleName64", c.LuaAssetBundleName64);
    Read(data, "ForceUseLocalLuaFile", c.ForceUseLocalLuaFile);
    Read(data, "KivoSDKMode", c.KivoSDKMode);
    Read(data, "QuellumSDKID", c.QuellumSDKID);
    Read(data, "QuellumSDKKey", c.QuellumSDKKey);
    Read(data, "QuellumSkinType", c.QuellumSkinType);
    Read(data, "ServerConfigName", c.ServerConfigName);
    Read(data, "PlatformChannelValue", c.PlatformChannelValue);
    return c;
}

// The asset's data goes through the same checks, so the exceptions of FromJson reach this caller
// too.
FrameWorkConfig FrameWorkConfig::FromAsset(const host::DataAsset& asset) {
    return FromJson(asset.Data());
}

// Shares the useBinary switch with rootConfig, so that table folder and extension change together:
// rootBinary goes with ".bytes", rootCsv with ".csv".
std::string FrameWorkConfig::tableExtension() const {
    return useBinary ? ".bytes" : ".csv";
}

// Returns a reference into this object; it must not outlive the configuration.
const std::string& FrameWorkConfig::rootConfig() const {
    return useBinary ? rootBinary : rootCsv;
}

std::string FrameWorkConfig::CompressFileName() const {
    // The package name is the host's application identifier; without a host
    // the device defaults stand in, so the name is still well formed.
    auto* current = host::Host::CurrentOrNull();
    std::string package = current ? current->Settings().device.identifier : host::DeviceInfo{}.identifier;
    // With BundleVersionCode 12 and the identifier "com.example.game" the result is
    // "main.12.com.example.game.obb", the naming Android uses for a main expansion file.
    return fmt::format("main.{0}.{1}", BundleVersionCode, package + ".obb");
}

// The result stays within 0 to 2, and the two methods below index three-element arrays with it
// unchecked. Channels not named here, including values without a name, fall to 0; AndroidHW, for
// example, uses the first branch.
int32_t FrameWorkConfig::PlatformBranchl() const {
    switch (PlatformChannelValue) {
        case ChannelEnum::IOSCN:
        case ChannelEnum::AndroidCN:
            return 1;
        case ChannelEnum::AndroidBeta:
            return 2;
        default:
            return 0;
    }
}

// The branch follows from PlatformChannelValue alone. The reference points to a static array and
// stays valid after this object is gone.
const std::string& FrameWorkConfig::PlatformBranchName(int /*index*/) const {
    return branchNames[static_cast<size_t>(PlatformBranchl())];
}

// AndroidCN gives index 1 and thus "csvcn/"; the trailing slash is part of the value.
const std::string& FrameWorkConfig::CSVFolderName() const {
    return CSVFolderNames[static_cast<size_t>(PlatformBranchl())];
}

// A value outside the name table is written as its number, so 7 gives "AndroidBeta" and 9 gives
// "9". This covers numbers that EnumFromJson let through.
std::string FrameWorkConfig::ChannelName(ChannelEnum channel) {
    auto n = static_cast<int32_t>(channel);
    if (n >= 0 && static_cast<size_t>(n) < kChannelNames.size()) return kChannelNames[static_cast<size_t>(n)];
    return std::to_string(n);
}

// One-line summary of version, channel and server; the channel appears by name through
// ChannelName, and the text ends with a comma.
std::string FrameWorkConfig::ToString() const {
    return fmt::format(
        "PackVersion:{0} AssetsVersion:{1},BundleVersionCode:{2},PlatformChannel:{3},ServerConfigName:{4},",
        PackVersion, AssetVersion, BundleVersionCode, ChannelName(PlatformChannelValue), ServerConfigName);
}

}  // namespace FrameWork
