/*
 * Passes asset and bundle operations on to a single back end, which Init creates. Most operations
 * fetch it through BackEnd, which logs a warning when it is still null; the caller then gets null,
 * false, nullopt or an empty list instead of an exception. Reset, OnLateUpdate and LoadMapping
 * test the pointer themselves and stay silent.
 */
#include "content/ResManager.h"

#include "content/AssetBundleResManager.h"
#include "framework/LMDebuger.h"
#include "framework/TimeSnapShot.h"
#include "platform/host/Host.h"

namespace FrameWork {

host::Routine ResManager::Init() {
    TimeSnapShot::SnapShot("ResManager Init");
    // Published before init() runs: the resident lists built there ask this
    // manager for dependency lists.
    auto backEnd = std::make_shared<AssetBundleResManager>(this);
    _resImp = backEnd;
    backEnd->init();
    // Becomes true only after init() has returned. The back end is already reachable while init()
    // runs, so a non-null ResImp() does not mean that the start-up is finished.
    InitFinish = true;
    TimeSnapShot::End();
    co_await host::WaitNextFrame{};
}

// Both arguments serve only the warning text, for example "Failed to load 'a/b': the resource
// manager has not started." The returned pointer is borrowed: the manager keeps the ownership, so
// callers use it at once and do not store it.
IResource* ResManager::BackEnd(const char* operation, const std::string& what) const {
    if (!_resImp)
        LMDebuger::LogWarning(
            std::string("Failed to ") + operation + " '" + what + "': the resource manager has not started.",
            LoggeTag::FRAMEWORK);
    return _resImp.get();
}

void ResManager::Reset() {
    if (_resImp) _resImp->Reset();
}

void ResManager::OnLateUpdate() {
    if (!_resImp) return;
    auto* current = host::Host::CurrentOrNull();
    // Without a current host the back end is still updated, with a time step of 0.
    _resImp->Update(current ? static_cast<float>(current->Time().deltaTime) : 0.0f);
}

std::shared_ptr<host::Asset> ResManager::Load(const std::string& name, host::AssetKind type) {
    auto* res = BackEnd("load", name);
    return res ? res->Load(name, type) : nullptr;
}

void ResManager::LoadAsy(const std::string& path, host::AssetKind type, AssetCallback callback) {
    if (auto* res = BackEnd("load", path)) {
        res->LoadAsy(path, type, std::move(callback));
        return;
    }
    // The callback is answered even without a back end; otherwise whoever waits for it, such as
    // the WaitForLoad overload below, would never be told.
    if (callback) callback(nullptr);
}

std::shared_ptr<WaitForLoad> ResManager::LoadAsy(const std::string& path, host::AssetKind type) {
    auto wait = std::make_shared<WaitForLoad>();
    // The lambda shares ownership of the waiter, so the waiter lives until the callback is done
    // even if the caller drops it. bIsEmpty has to be set before the move, which leaves `asset`
    // null. Before Init the callback runs inside this call, so the waiter is returned already
    // filled with null.
    LoadAsy(path, type, [wait](std::shared_ptr<host::Asset> asset) {
        wait->bIsEmpty = !asset;
        wait->LoadObject = std::move(asset);
    });
    return wait;
}

void ResManager::UnLoadAsset(const std::string& path) {
    if (auto* res = BackEnd("release", path)) res->UnLoadAsset(path);
}

std::shared_ptr<INativeAssetBundle> ResManager::GetAssetBundle(const std::string& filename) {
    auto* res = BackEnd("load bundle", filename);
    return res ? res->GetAssetBundle(filename) : nullptr;
}

void ResManager::UnLoadAssetBundle(const std::string& filename) {
    if (auto* res = BackEnd("unload bundle", filename)) res->UnLoadAssetBundleTrue(filename);
}

void ResManager::UnLoadAllAssetBundle(bool flag) {
    if (auto* res = BackEnd("unload", "all bundles")) res->UnLoadAllAssetBundle(flag);
}

void ResManager::LoadMapping(const std::string& packagePath) {
    // Before Init there is no map yet; Init loads every package's map.
    if (_resImp) _resImp->LoadPackageMapping(packagePath);
}

std::shared_ptr<AssetInfo> ResManager::GetAssetInfo(const std::string& AssetPath) {
    auto* res = BackEnd("find asset", AssetPath);
    return res ? res->GetAssetInfo(AssetPath) : nullptr;
}

bool ResManager::CheckAssetExist(const std::string& assetPath) {
    auto* res = BackEnd("check asset", assetPath);
    return res && res->CheckAssetExist(assetPath);
}

ResManager::BundleNames ResManager::GetDependAssetBundles(const std::string& assetPath) {
    auto* res = BackEnd("find the dependencies of", assetPath);
    return res ? res->GetDependAssetBundles(assetPath) : std::nullopt;
}

ResManager::BundleNames ResManager::GetDependAssetBundleWithBundleName(const std::string& assetBundleName) {
    auto* res = BackEnd("find the dependencies of", assetBundleName);
    return res ? res->GetDependAssetBundleWithBundleName(assetBundleName) : std::nullopt;
}

std::vector<std::string> ResManager::LoadAssetBundles() {
    auto* res = BackEnd("list", "the held bundles");
    return res ? res->LoadAssetBundles() : std::vector<std::string>{};
}

bool ResManager::RegisterAssetBundleLoaded(const std::string& assetBundlePath,
                                           std::shared_ptr<host::AssetBundle> handle) {
    auto* res = BackEnd("adopt bundle", assetBundlePath);
    // Without a back end the handle is not passed on: this function's own share of it ends on
    // return, and false tells the caller that nothing was adopted.
    return res && res->RegisterAssetBundleLoaded(assetBundlePath, std::move(handle));
}

void ResManager::BeginChangeScene(IScene* info) {
    if (auto* res = BackEnd("begin the scene change", "resources")) res->BeginChangeScene(info);
}

void ResManager::EndChangeScene(IScene* info) {
    if (auto* res = BackEnd("end the scene change", "resources")) res->EndChangeScene(info);
}

}  // namespace FrameWork
