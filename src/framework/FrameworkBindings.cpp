/*
 * Builds the script side of the framework: one luab::Module named "FrameWork" is opened on the
 * given state and handed by reference through four helpers, which add messages, configuration,
 * paths and files to it. Most entries are plain pointers to native members, so a script call lands
 * directly in the native method. Lambdas stand in where the two sides differ: script values pass
 * through CommonLuaCallFun::FromScriptValue before they reach a callback or an event, and
 * dictionaries that native code fills by reference are returned as results. The quoted names are
 * what scripts write, so renaming one breaks the scripts that use it even though the C++ still
 * builds.
 */
#include "framework/FrameworkBindings.h"

#include <memory>
#include <string>
#include <tuple>

#include "framework/AppConst.h"
#include "framework/BaseCommonCallFun.h"
#include "framework/BaseManager.h"
#include "framework/CommonEventSet.h"
#include "framework/CommonLuaCallFun.h"
#include "framework/FileHelper.h"
#include "framework/FrameWorkConfig.h"
#include "framework/PathTool.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace FrameWork {

namespace {

// Registers BaseCommonCallFun ahead of CommonLuaCallFun, which names it as its base; keep a base
// before its derived classes when adding more.
void RegisterMessages(luab::Module& fw) {
    // Scripts compare managers and hand them around; each manager binds its
    // own operations. As host components they reach the helpers that take
    // a scene object.
    fw.Class<BaseManager, host::Component>("BaseManager");

    // No constructor is bound for the base, so a script that needs a callback object builds a
    // CommonLuaCallFun instead.
    fw.Class<BaseCommonCallFun>("BaseCommonCallFun")
        .Method("Invoke", [](BaseCommonCallFun& self, luab::Value value) {
            // Uses the same conversion as FireMsg below, so a callback gets its argument in the
            // same form whether it is invoked directly or through an event.
            self.Invoke(CommonLuaCallFun::FromScriptValue(value));
        });
    // Scripts can build this from a function alone or from a function and a target. Both forms
    // return a shared_ptr, so native code that stores the callback can share ownership of it with
    // the script.
    fw.Class<CommonLuaCallFun, BaseCommonCallFun>("CommonLuaCallFun")
        .Constructor([](luab::Ref fun) { return std::make_shared<CommonLuaCallFun>(std::move(fun)); })
        .Constructor([](luab::Ref fun, luab::Ref target) {
            // Both references are taken by value and moved on, so the new object takes over these
            // script references instead of adding further ones.
            return std::make_shared<CommonLuaCallFun>(std::move(fun), std::move(target));
        })
        .Method("Invoke", [](CommonLuaCallFun& self, luab::Value value) {
            // Here self has the derived type, so the lookup of Invoke starts in CommonLuaCallFun
            // and not in the base class.
            self.Invoke(CommonLuaCallFun::FromScriptValue(value));
        });

    // RegisterMsg, RemoveMsg, HasMsg and RemoveAll are bound by plain member pointer. Adding a C++
    // overload to one of them makes its pointer ambiguous, and the binding then has to select a
    // signature, as TempDownLoadPath does in RegisterPaths.
    fw.Class<CommonEventSet>("CommonEventSet")
        .Constructor<>()
        .Method("RegisterMsg", &CommonEventSet::RegisterMsg)
        .Method("RemoveMsg", &CommonEventSet::RemoveMsg)
        .Method("FireMsg",
                [](CommonEventSet& self, const std::string& name, luab::Value value) {
                    // A lambda is needed because the script supplies a luab::Value, which has to
                    // be converted before FireMsg can take it.
                    self.FireMsg(name, CommonLuaCallFun::FromScriptValue(value));
                })
        .Method("FireMsgThread",
                [](CommonEventSet& self, const std::string& name, luab::Value value) {
                    // The conversion finishes before FireMsgThread is entered, so it runs on the
                    // calling thread, the one that is executing the script.
                    self.FireMsgThread(name, CommonLuaCallFun::FromScriptValue(value));
                })
        .Method("HasMsg", &CommonEventSet::HasMsg)
        .Method("RemoveAll", &CommonEventSet::RemoveAll);
}

// Holds the global variables and the enumerations, apart from the configuration record whose
// properties use those enumerations.
void RegisterConfigurationEnums(luab::Module& fw) {
    // These are bound by address, so a script reads the variable native code uses and not a copy
    // taken at registration.
    fw.StaticClass("AppConst")
        .StaticVariable("language", &AppConst::language)
        .StaticVariable("UserId", &AppConst::UserId)
        .StaticVariable("token", &AppConst::token)
        .StaticVariable("SocketPort", &AppConst::SocketPort)
        .StaticVariable("SocketAddress", &AppConst::SocketAddress);

    // The script names repeat the C++ enumerators letter for letter, "GoolgePlay" included. A new
    // enumerator needs its own line here before scripts can name it.
    fw.Enum<ApkBuildType>("ApkBuildType")
        .Value("Normal", ApkBuildType::Normal)
        .Value("Mini", ApkBuildType::Mini)
        .Value("NormalCompression", ApkBuildType::NormalCompression)
        .Value("GoolgePlay", ApkBuildType::GoolgePlay)
        .Value("GoolgePlay_AAB", ApkBuildType::GoolgePlay_AAB)
        .Value("ArtTest", ApkBuildType::ArtTest);

    using Channel = FrameWorkConfig::ChannelEnum;
    // Sub places the enumeration under "FrameWorkConfig", matching its nesting in C++. Its numbers
    // are also what PlatformChannel() returns: a record whose PlatformChannelValue is AndroidCN
    // answers 4.
    fw.Sub("FrameWorkConfig")
        .Enum<Channel>("ChannelEnum")
        .Value("Unknown", Channel::Unknown)
        .Value("IOS", Channel::IOS)
        .Value("Android", Channel::Android)
        .Value("IOSCN", Channel::IOSCN)
        .Value("AndroidCN", Channel::AndroidCN)
        .Value("AndroidHW", Channel::AndroidHW)
        .Value("AndroidSAMSUNG", Channel::AndroidSAMSUNG)
        .Value("AndroidBeta", Channel::AndroidBeta);
}

void RegisterConfiguration(luab::Module& fw) {
    // Runs first so that ApkBuildType and ChannelEnum are already registered when the buildtype
    // and PlatformChannelValue properties, which have those types, are bound.
    RegisterConfigurationEnums(fw);
    using C = FrameWorkConfig;
    // Every data field of the record has a property here, and a new field stays invisible to
    // scripts until it gets one. A record constructed by a script starts from the member defaults,
    // for example a DesignResolutionWidth of 1080, and does not replace the one GameConfig holds.
    // tableExtension and rootConfig are const methods bound as properties, so they are worked out
    // at each read and no setter is given. FromJson, FromAsset, ChannelName and the two static
    // name tables are left out.
    fw.Class<C>("FrameWorkConfig")
        .Constructor<>()
        .Property("DesignResolutionWidth", &C::DesignResolutionWidth)
        .Property("DesignResolutionHeight", &C::DesignResolutionHeight)
        .Property("DesignScreenAspect", &C::DesignScreenAspect)
        .Property("AppName", &C::AppName)
        .Property("FrameWorkPath", &C::FrameWorkPath)
        .Property("PackVersion", &C::PackVersion)
        .Property("BundleVersionCode", &C::BundleVersionCode)
        .Property("AssetVersion", &C::AssetVersion)
        .Property("buildtype", &C::buildtype)
        .Property("DataPath", &C::DataPath)
        .Property("rootCsv", &C::rootCsv)
        .Property("rootBinary", &C::rootBinary)
        .Property("useBinary", &C::useBinary)
        .Property("supportWidthAdapt", &C::supportWidthAdapt)
        .Property("assetBundleExtName", &C::assetBundleExtName)
        .Property("assetBundleBuildPath", &C::assetBundleBuildPath)
        .Property("AssetInfoMappingBundlePath", &C::AssetInfoMappingBundlePath)
        .Property("AssetInfoMappingAssetPath", &C::AssetInfoMappingAssetPath)
        .Property("AssetSplitPackageConfigPath", &C::AssetSplitPackageConfigPath)
        .Property("DebugMode", &C::DebugMode)
        .Property("OpenLog", &C::OpenLog)
        .Property("DebugLua", &C::DebugLua)
        .Property("FileMapMode", &C::FileMapMode)
        .Property("RefreshUIScript", &C::RefreshUIScript)
        .Property("DeCodeAssetBundleName", &C::DeCodeAssetBundleName)
        .Property("NonProfessional", &C::NonProfessional)
        .Property("LuaAdditivePackage", &C::LuaAdditivePackage)
        .Property("LuaByteMode", &C::LuaByteMode)
        .Property("LuaBundleMode", &C::LuaBundleMode)
        .Property("ResBundleMode", &C::ResBundleMode)
        .Property("DownLoadMD5Check", &C::DownLoadMD5Check)
        .Property("HotUpdate", &C::HotUpdate)
        .Property("VersionDataFileName", &C::VersionDataFileName)
        .Property("VersionDataCsvFileName", &C::VersionDataCsvFileName)
        .Property("LuaAssetBundleName32", &C::LuaAssetBundleName32)
        .Property("LuaAssetBundleName64", &C::LuaAssetBundleName64)
        .Property("ForceUseLocalLuaFile", &C::ForceUseLocalLuaFile)
        .Property("KivoSDKMode", &C::KivoSDKMode)
        .Property("QuellumSDKID", &C::QuellumSDKID)
        .Property("QuellumSDKKey", &C::QuellumSDKKey)
        .Property("QuellumSkinType", &C::QuellumSkinType)
        .Property("ServerConfigName", &C::ServerConfigName)
        .Property("PlatformChannelValue", &C::PlatformChannelValue)
        .Property("tableExtension", &C::tableExtension)
        .Property("rootConfig", &C::rootConfig)
        .Method("CompressFileName", &C::CompressFileName)
        .Method("EditorMode", &C::EditorMode)
        .Method("DefualtLanguage", &C::DefualtLanguage)
        .Method("PlatformChannel", &C::PlatformChannel)
        .Method("PlatformBranchl", &C::PlatformBranchl)
        .Method("PlatformBranchName", &C::PlatformBranchName)
        .Method("CSVFolderName", &C::CSVFolderName)
        .Method("ToString", &C::ToString);
}

// TempDownLoadPath exists in two C++ forms, so luab::Overload spells out which signature each
// binding takes. Both share one script name and differ by their arguments: none, or one string.
void RegisterPaths(luab::Module& fw) {
    using P = PathTool;
    // Several variables sit beside a method of nearly the same name, such as m_AssetDataPath and
    // AssetDataPath. They are separate entries, one reading the stored variable and the other
    // calling the function.
    fw.StaticClass("PathTool")
        .StaticVariable("StreamAssetBuildPath", &P::StreamAssetBuildPath)
        .StaticVariable("AssetBundleBuildPath", &P::AssetBundleBuildPath)
        .StaticVariable("PlatformDownLoadPath", &P::PlatformDownLoadPath)
        .StaticVariable("m_AssetDataPath", &P::m_AssetDataPath)
        .StaticVariable("m_AssetFrameWorkPath", &P::m_AssetFrameWorkPath)
        .StaticVariable("m_AssetAppPath", &P::m_AssetAppPath)
        .StaticVariable("m_EditorAssetDataPath", &P::m_EditorAssetDataPath)
        .StaticVariable("m_kivoStoragePath", &P::m_kivoStoragePath)
        .StaticProperty("PersistentDataPath", &P::PersistentDataPath)
        .StaticMethod("DownLoadPath", &P::DownLoadPath)
        .StaticMethod("StreamingAssetBundlePath", &P::StreamingAssetBundlePath)
        .StaticMethod("AssetDataPath", &P::AssetDataPath)
        .StaticMethod("AssetFrameWorkPath", &P::AssetFrameWorkPath)
        .StaticMethod("AssetAppRootPath", &P::AssetAppRootPath)
        .StaticMethod("EditorAssetDataPath", &P::EditorAssetDataPath)
        .StaticMethod("KivoStaoragePath", &P::KivoStaoragePath)
        .StaticMethod("CombineDownLoadPath", &P::CombineDownLoadPath)
        .StaticMethod("CombineLocalLoadPath", &P::CombineLocalLoadPath)
        .StaticMethod("CombineAssetDataPath", &P::CombineAssetDataPath)
        .StaticMethod("CombieLocalStreamAssetPath", &P::CombieLocalStreamAssetPath)
        .StaticMethod("TempDownLoadPath", luab::Overload<std::string()>(&P::TempDownLoadPath))
        .StaticMethod("TempDownLoadPath", luab::Overload<std::string(std::string_view)>(&P::TempDownLoadPath))
        .StaticMethod("HotUpdateTempDownLoadPath", &P::HotUpdateTempDownLoadPath)
        .StaticMethod("DynamicLoadTempDownloadPath", &P::DynamicLoadTempDownloadPath)
        .StaticMethod("PackageDownloadPath", &P::PackageDownloadPath)
        .StaticMethod("DynamicDownloadPath", &P::DynamicDownloadPath)
        .StaticMethod("CombineTempDownloadPath", &P::CombineTempDownloadPath)
        .StaticMethod("ImageCachePath", &P::ImageCachePath)
        .StaticMethod("GetDownLoadAssetBundlePath", &P::GetDownLoadAssetBundlePath)
        .StaticMethod("GetCompressFilePath", &P::GetCompressFilePath)
        .StaticMethod("CombieCompressFilePath", &P::CombieCompressFilePath);
}

// Most file operations are bound directly; the three directory listings at the end need lambdas
// because their native forms write into a Dictionary passed by reference.
void RegisterFiles(luab::Module& fw) {
    using F = FileHelper;
    using Dictionary = FileHelper::Dictionary;
    // buildType is bound as a variable, by address, while the other entries are functions.
    fw.StaticClass("FileHelper")
        .StaticVariable("buildType", &F::buildType)
        .StaticMethod("FileExists", &F::FileExists)
        .StaticMethod("fileSize", &F::fileSize)
        .StaticMethod("md5file", &F::md5file)
        .StaticMethod("CreateFolder", &F::CreateFolder)
        .StaticMethod("CreateFile", &F::CreateFile)
        .StaticMethod("LoadFile", &F::LoadFile)
        .StaticMethod("GetDirctoryAndFileNameWithOutExtension", &F::GetDirctoryAndFileNameWithOutExtension)
        .StaticMethod("ReadStreamAssetFile", &F::ReadStreamAssetFile)
        .StaticMethod("ReadStreamAssetUpdateFile", &F::ReadStreamAssetUpdateFile)
        .StaticMethod("ReadStreamAssetFileString", &F::ReadStreamAssetFileString)
        .StaticMethod("ReadPersistentFileBytes", &F::ReadPersistentFileBytes)
        .StaticMethod("ReadPersistentAssetFile", &F::ReadPersistentAssetFile)
        .StaticMethod("WritePersistentAssetFile", &F::WritePersistentAssetFile)
        .StaticMethod("DeleteFile", &F::DeleteFile)
        .StaticMethod("DeleteDirectory", &F::DeleteDirectory)
        .StaticMethod("DeleteDir", &F::DeleteDir)
        .StaticMethod("MoveFile", &F::MoveFile)
        .StaticMethod("MoveFolderFiles", &F::MoveFolderFiles)
        .StaticMethod("CopyFolderFiles", &F::CopyFolderFiles)
        .StaticMethod("GetFreeDiskSpace", &F::GetFreeDiskSpace)
        // The dictionaries the native forms fill arrive as a second result,
        // starting from what the script passed in.
        .StaticMethod(
            "GetDirAllFiles",
            [](const std::string& path, Dictionary outDic, const std::string& flag, bool cancelSuffix) {
                // outDic is the lambda's own parameter, and the native call fills it in place. The
                // defaults cover the last two parameters, so a script may pass just the path and
                // the dictionary; cancelSuffix is then false.
                const bool found = F::GetDirAllFiles(path, outDic, flag, cancelSuffix);
                // The order matters to scripts: the found flag comes first, the dictionary second.
                return std::make_tuple(found, outDic);
            },
            luab::WithDefaults(std::string(), false))
        .StaticMethod(
            "GetDeepDirAllFilesWithSuffix",
            [](const std::string& path, Dictionary outDic, const std::string& flag, bool cancleSuffix) {
                // There is no flag to report here, so the dictionary is the only result. No
                // defaults are given either, so all four arguments are expected.
                F::GetDeepDirAllFilesWithSuffix(path, outDic, flag, cancleSuffix);
                return outDic;
            })
        .StaticMethod("GetDeepDirAllFilesWithOutSuffix", [](const std::string& path, Dictionary sameDic) {
            // Like the suffix form, this answers just the dictionary, but it takes only a path and
            // the starting entries.
            F::GetDeepDirAllFilesWithOutSuffix(path, sameDic);
            return sameDic;
        });
}

}  // namespace

// Works on the one state it is given, so each further script state needs its own call.
void RegisterFrameworkBindings(luab::State& state) {
    // A single module object serves all four helpers, so their entries end up under the same
    // "FrameWork" name.
    luab::Module fw(state, "FrameWork");
    RegisterMessages(fw);
    RegisterConfiguration(fw);
    RegisterPaths(fw);
    RegisterFiles(fw);
}

}  // namespace FrameWork
