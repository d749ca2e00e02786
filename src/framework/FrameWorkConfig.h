#pragma once
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "framework/ApkBuildType.h"

namespace host {
class DataAsset;
}

namespace FrameWork {

// The build-time switches, versions and folder names of the application, one
// record shipped as a data asset. Every reader goes through GameConfig, so a
// change a script makes is seen by the next native read.
class FrameWorkConfig {
public:
    enum class ChannelEnum : int32_t {
        Unknown = 0,
        IOS = 1,
        Android = 2,
        IOSCN = 3,
        AndroidCN = 4,
        AndroidHW = 5,
        AndroidSAMSUNG = 6,
        AndroidBeta = 7,
    };

    int32_t DesignResolutionWidth = 1080;
    int32_t DesignResolutionHeight = 1920;
    float DesignScreenAspect = 0.5625f;
    std::string AppName;
    std::string FrameWorkPath;
    std::string PackVersion = "1.0.8";
    int32_t BundleVersionCode = 1;
    std::string AssetVersion = "1.0.9";
    ApkBuildType buildtype = ApkBuildType::Normal;
    std::string DataPath = "/Lumara/Data";
    std::string rootCsv;
    std::string rootBinary = "csv/config.bytes";
    bool useBinary = true;
    bool supportWidthAdapt = false;
    std::string assetBundleExtName = ".bndl";
    std::string assetBundleBuildPath = "updata";
    std::string AssetInfoMappingBundlePath = "assetconfig/assetinfo.bndl";
    std::string AssetInfoMappingAssetPath = "assetconfig/assetInfo.bytes";
    std::string AssetSplitPackageConfigPath = "assetconfig/splitPackage.data";
    bool DebugMode = true;
    bool OpenLog = true;
    bool DebugLua = true;
    bool FileMapMode = true;
    bool RefreshUIScript = false;
    bool DeCodeAssetBundleName = false;
    bool NonProfessional = false;
    bool LuaAdditivePackage = true;
    bool LuaByteMode = true;
    bool LuaBundleMode = true;
    bool ResBundleMode = true;
    bool DownLoadMD5Check = false;
    bool HotUpdate = true;
    std::string VersionDataFileName;
    std::string VersionDataCsvFileName;
    std::string LuaAssetBundleName32 = "lua32.bndl";
    std::string LuaAssetBundleName64 = "lua64.bndl";
    bool ForceUseLocalLuaFile = false;
    bool KivoSDKMode = false;
    std::string QuellumSDKID;
    std::string QuellumSDKKey;
    int32_t QuellumSkinType = 0;
    std::string ServerConfigName = "server_config";
    ChannelEnum PlatformChannelValue = ChannelEnum::Unknown;

    // Display names of the server branches and the table folders, by branch.
    static const std::array<std::string, 3> branchNames;
    static const std::array<std::string, 3> CSVFolderNames;

    // Reads the shipped record: every field present in `data` replaces its
    // default, every missing field keeps it. A field of the wrong type raises
    // std::invalid_argument naming the field. Enumerations take their number
    // or their member name.
    static FrameWorkConfig FromJson(const nlohmann::json& data);
    static FrameWorkConfig FromAsset(const host::DataAsset& asset);

    std::string tableExtension() const;
    const std::string& rootConfig() const;
    std::string CompressFileName() const;
    bool EditorMode() const { return false; }
    int32_t DefualtLanguage() const { return 10; }
    int32_t PlatformChannel() const { return static_cast<int32_t>(PlatformChannelValue); }
    int32_t PlatformBranchl() const;
    const std::string& PlatformBranchName(int index) const;
    const std::string& CSVFolderName() const;
    std::string ToString() const;

    // The member name of a channel, or its number for a value outside the set.
    static std::string ChannelName(ChannelEnum channel);
};

}  // namespace FrameWork
