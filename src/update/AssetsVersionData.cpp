#include "update/AssetsVersionData.h"

#include <filesystem>
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "content/AssetBundleVersionControl.h"
#include "content/ResManager.h"
#include "framework/ExceptionText.h"
#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "framework/Util.h"
#include "platform/lua/Ref.h"
#include "update/AssetBundleVersionControlHelper.h"
#include "update/VersionFiles.h"
#include "update/VersionLuaArray.h"

namespace FrameWork {

namespace {

using Helper = AssetBundleVersionControlHelper;

std::string CurrentMessage() {
    return ExceptionText(std::current_exception());
}

}  // namespace

AssetsVersionData::AssetsVersionData(const luab::Ref& table, bool isVersionInfo,
                                     const std::string& tempPath) {
    if (isVersionInfo)
        Store(Require(GetAssetBundleListByListVersionData(table, tempPath), "package paths"));
    else
        Store(Require(GetAssetBundleListByTable(table), "asset paths"));
}

AssetsVersionData::AssetsVersionData(const std::shared_ptr<AssetBundleVersionInfo>& remoteVersionData) {
    if (!remoteVersionData)
        throw std::invalid_argument(
            "Failed to build the download list of the remote version data: it is nil.");
    auto local =
        AssetBundleVersionControl::Instance().GetAssetBundleVersionInfo(remoteVersionData->PackagePathName);
    Store(Helper::Diff(local, remoteVersionData, {})->Files());
}

AssetsVersionData::AssetsVersionData(const std::vector<std::string>& assetList) {
    Store(GetAssetBundleList(assetList));
}

void AssetsVersionData::Store(std::shared_ptr<BundleList> list) {
    m_versionDiffFile = std::make_shared<FrameWork::VersionDiffFile>(std::move(list));
    m_versionInfo = std::make_shared<AssetBundleVersionInfo>();
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::Require(std::shared_ptr<BundleList> list,
                                                                          const char* what) {
    if (!list)
        throw std::invalid_argument(
            fmt::format("Failed to build the download list of the {}: the argument is not usable.", what));
    return list;
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::GetAssetBundleListByTable(
    const luab::Ref& table) const {
    auto items = VersionLuaArray::Read(table);
    std::vector<std::string> paths;
    if (items) {
        paths.reserve(items->size());
        for (const auto& item : *items) {
            if (!item) {
                items.reset();
                break;
            }
            paths.push_back(*item);
        }
    }
    if (!items) {
        LMDebuger::LogError("GetAssetBundleListByTable 参数错误", LoggeTag::FRAMEWORK);
        return nullptr;
    }
    return GetAssetBundleList(paths);
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::GetAssetBundleListByListVersionData(
    const luab::Ref& table, const std::string& tempPath) const {
    auto items = VersionLuaArray::Read(table);
    if (!items) {
        LMDebuger::LogError("GetAssetBundleListByListVersionData 参数错误", LoggeTag::FRAMEWORK);
        return nullptr;
    }
    auto list = std::make_shared<BundleList>();
    for (const auto& item : *items) {
        if (!item || item->empty()) {
            LMDebuger::LogError("GetAssetBundleListByListVersionData luaDictEntry类型错误",
                                LoggeTag::FRAMEWORK);
            return nullptr;
        }
        auto invalid = Helper::ValidateVersionDataFile(*item, tempPath);
        if (!invalid)
            throw std::runtime_error(
                fmt::format("Failed to validate the package '{}': it has no version data.", *item));
        const auto& files = invalid->Files();
        list->insert(list->end(), files->begin(), files->end());
    }
    return list;
}

std::shared_ptr<AssetsVersionData::BundleList> AssetsVersionData::GetAssetBundleList(
    const std::vector<std::string>& assetList) const {
    auto* res = ResManager::Instance();
    auto& registry = AssetBundleVersionControl::Instance();
    auto list = std::make_shared<BundleList>();
    std::unordered_set<std::string> listed;
    auto need = [&](const std::string& bundle) {
        auto record = registry.GetAssetBundleInfo(bundle);
        if (!record) {
            Util::LogFirebaseException("version data内不存在这个bundle信息：" + bundle);
            throw std::runtime_error("get bundle info failed: " + bundle);
        }
        if (VersionFiles::Intact(*record, nullptr)) return;
        if (listed.insert(bundle).second) list->push_back(std::move(record));
    };
    for (const auto& asset : assetList) {
        if (res && res->CheckAssetExist(asset)) continue;
        auto depends = res ? res->GetDependAssetBundles(asset) : std::nullopt;
        if (!depends) {
            Util::LogFirebaseException("无法获取到依赖信息：" + asset);
            throw std::runtime_error("get assetBundle dependencies failed.");
        }
        auto info = res->GetAssetInfo(asset);
        if (!info) {
            Util::LogFirebaseException("file map内不存在这个资源信息：" + asset);
            throw std::runtime_error("get asset info failed.");
        }
        need(info->assetBundleFileName);
        for (const auto& bundle : *depends) need(bundle);
    }
    return list;
}

uint32_t AssetsVersionData::TotalSize() const {
    return m_versionDiffFile ? m_versionDiffFile->FileByteSize() : 0;
}

bool AssetsVersionData::RefreshUpdateAssets(const std::string& savePath, const luab::Ref& packagePathTable) {
    try {
        bool result = true;
        if (!packagePathTable.IsPresent()) {
            result = RefreshUpdateAssets(m_versionInfo, savePath);
        } else {
            auto items = VersionLuaArray::Read(packagePathTable);
            if (!items) throw std::invalid_argument("the package path table is not a Lua array");
            auto& registry = AssetBundleVersionControl::Instance();
            for (const auto& item : *items) {
                auto versionInfo = registry.GetAssetBundleVersionInfo(item.value_or(std::string()));
                if (!versionInfo) {
                    LMDebuger::LogError(
                        fmt::format("update bundle assets failed, version data is null: {0}-{1}", savePath,
                                    VersionLuaArray::Describe(*items)),
                        LoggeTag::FRAMEWORK);
                    result = false;
                    break;
                }
                if (result) result = RefreshUpdateAssets(versionInfo, savePath);
            }
        }
        // Whatever moved stays moved; the rest is downloaded again. The path
        // comes from the scripts and goes into a recursive delete: only a
        // folder of the device's own data goes.
        std::error_code ec;
        if (VersionFiles::DisposableFolder(savePath))
            FileHelper::DeleteDirectory(savePath, true);
        else if (std::filesystem::exists(savePath, ec))
            LMDebuger::LogError(
                fmt::format("Failed to delete the save folder '{}': it is not a folder below the "
                            "persistent data folder apart from the download folder.",
                            savePath),
                LoggeTag::FRAMEWORK);
        return result;
    } catch (...) {
        LMDebuger::LogError("RefreshUpdateAssets ======> error : " + CurrentMessage(), LoggeTag::FRAMEWORK);
        return false;
    }
}

bool AssetsVersionData::RefreshUpdateAssets(const std::shared_ptr<AssetBundleVersionInfo>& versionInfo,
                                            const std::string& savePath) {
    if (!versionInfo) return false;
    try {
        std::error_code ec;
        if (!std::filesystem::is_directory(savePath, ec)) {
            LMDebuger::Log("download bundle assets dir dont exist: " + savePath, LoggeTag::FRAMEWORK);
            return true;
        }
        return MovePackage(*versionInfo, savePath);
    } catch (...) {
        LMDebuger::LogError("update bundle assets failed: " + CurrentMessage(), LoggeTag::FRAMEWORK);
        return false;
    }
}

bool AssetsVersionData::MovePackage(const AssetBundleVersionInfo& versionInfo, const std::string& savePath) {
    for (const auto& entry : versionInfo.InfoList()) {
        const AssetBundleInfo& record = VersionFiles::Record(entry);
        if (record.IsExist()) continue;
        std::string source = PathTool::CombineChecked(savePath, record.assetBundleName);
        if (!record.CheckInPath(source)) {
            LMDebuger::LogWarning(
                fmt::format("update bundle assets failed: '{}' is missing or does not match its record.",
                            source),
                LoggeTag::FRAMEWORK);
            return false;
        }
        std::string target = VersionFiles::DownloadFile(record.assetBundleName);
        // An unchecked move would answer true with the download lost; stop
        // here so the scripts fetch it again.
        if (!FileHelper::MoveFile(source, target, true))
            throw std::runtime_error(fmt::format("Failed to move '{}' to '{}'.", source, target));
    }
    return true;
}

}  // namespace FrameWork
