/*
 * Turns an asset path into a loaded asset in three steps: the file map names the bundle, the
 * factory loads it, and the bundle yields the asset. Load and LoadAsy file a use set under the
 * path before they ask the factory for the bundle, and UnLoadAsset takes these sets out again.
 * Calls that need the factory go through Bundles(), which throws until init has built it. Reset
 * refreshes the map and the records but keeps the same factory object.
 */
#include "content/AssetBundleResManager.h"

#include <stdexcept>

#include "content/AssetBundleRouting.h"
#include "content/AssetBundleVersionControl.h"
#include "content/AssetBundleVersionInfo.h"
#include "content/ResCallbackGuard.h"
#include "framework/LMDebuger.h"
#include "platform/host/AssetBundle.h"

namespace FrameWork {

namespace {

// Rethrows the stored exception to reach its text. `error` must not be null, so callers pass
// std::current_exception() from inside a catch block.
void LogCaught(const std::string& what, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        LMDebuger::LogError("Failed to " + what + ": " + e.what() + ".", LoggeTag::FRAMEWORK);
    } catch (...) {
        LMDebuger::LogError("Failed to " + what + ": unknown exception.", LoggeTag::FRAMEWORK);
    }
}

}  // namespace

AssetBundleResManager::AssetBundleResManager(host::Component* owner)
    : AbstractAssetBundleResManager(owner), fileMap(std::make_shared<QuikAssetFileMap>(owner)) {}

std::shared_ptr<AssetBundleFactory::BundleInfoTable> AssetBundleResManager::MainRecords() {
    auto main = AssetBundleRouting::Instance().MainVersionInfo();
    return main ? main->Infos() : nullptr;
}

void AssetBundleResManager::LoadAllMappings() {
    AssetBundleVersionControl::Instance().ForeachPackagePathItem(
        [this](const std::shared_ptr<AssetPackagePath>& entry) {
            // Guarded per package, so one map that fails to load is logged and the remaining
            // packages still get theirs.
            try {
                fileMap->LoadAssetMapping(entry.get());
            } catch (...) {
                LogCaught(
                    "load the asset file map of package '" + (entry ? entry->DataPath : std::string()) + "'",
                    std::current_exception());
            }
        });
}

void AssetBundleResManager::init() {
    try {
        LoadAllMappings();
    } catch (...) {
        LogCaught("load the asset file maps", std::current_exception());
    }
    // Stays null when the main version data is absent or reading it throws; the factory is then
    // built over no records.
    std::shared_ptr<AssetBundleFactory::BundleInfoTable> records;
    try {
        records = MainRecords();
    } catch (...) {
        LogCaught("read the main package's bundle records", std::current_exception());
    }
    // Assigned before Init runs, so the fallback below can use the same object when the first Init
    // throws.
    factory = std::make_unique<AssetBundleFactory>(mb);
    try {
        factory->Init(records);
    } catch (...) {
        LogCaught("build the bundle caches", std::current_exception());
        factory->Init(nullptr);
    }
}

AssetBundleFactory& AssetBundleResManager::Bundles() const {
    if (!factory)
        throw std::logic_error(
            "Failed to reach the bundle loader: the resource back end is not initialised.");
    return *factory;
}

// Files the set before any bundle is requested, so a load whose bundle then fails still counts in
// HeldLoads until UnLoadAsset or ForgetLoads removes it.
std::shared_ptr<AssetBundleUseSet> AssetBundleResManager::Remember(const std::string& path) {
    auto uses = Bundles().NewUseSet();
    m_heldLoads[path].push_back(uses);
    return uses;
}

// Drops sets without giving them back, so callers run it after the factory has unloaded its
// bundles. A queue of ended, in flight, ended shrinks to the one in flight, and a path left with
// no sets loses its entry.
void AssetBundleResManager::ForgetLoads() {
    for (auto it = m_heldLoads.begin(); it != m_heldLoads.end();) {
        std::erase_if(it->second, [](const auto& uses) { return !uses->InFlight; });
        it = it->second.empty() ? m_heldLoads.erase(it) : std::next(it);
    }
}

size_t AssetBundleResManager::HeldLoads(const std::string& path) const {
    auto it = m_heldLoads.find(path);
    return it == m_heldLoads.end() ? 0 : it->second.size();
}

std::shared_ptr<host::Asset> AssetBundleResManager::Load(const std::string& path, host::AssetKind type) {
    if (path.empty()) return nullptr;
    auto info = fileMap->GetAssetInfo(path);
    if (!info) return nullptr;
    // Copied out of the pooled record, which may be handed to another path later.
    const std::string bundleName = info->assetBundleFileName;
    const std::string assetName = info->assetName;
    auto bundle = Bundles().LoadAssetBundle(bundleName, Remember(path).get());
    if (!bundle || !bundle->Value()) return nullptr;
    return bundle->Value()->LoadAsset(assetName, type);
}

// An empty or unmapped path calls back with null before this returns and leaves no set behind.
// Otherwise two waits follow each other: the bundles first, then the asset inside its bundle.
void AssetBundleResManager::LoadAsy(const std::string& path, host::AssetKind type, AssetCallback callback) {
    if (path.empty()) {
        if (callback) callback(nullptr);
        return;
    }
    const std::shared_ptr<AssetInfo> info = fileMap->GetAssetInfo(path);
    if (!info) {
        if (callback) callback(nullptr);
        return;
    }
    auto uses = Remember(path);
    // Set before the request, so a ForgetLoads during the wait keeps this set and a later
    // UnLoadAsset can still find it.
    uses->InFlight = true;
    std::weak_ptr<AssetBundleResManager> self = weak_from_this();
    // Runs once: what it holds moves on into the asset request. It keeps
    // its own copies of the names, since the map's pool may hand the record
    // to another path before the load completes.
    auto onBundles = [self, bundleName = info->assetBundleFileName, assetName = info->assetName, path, type,
                      callback = std::move(callback), uses]() mutable {
        uses->InFlight = false;
        auto me = self.lock();
        // The manager may be gone by now, or the bundle missing; either way the callback gets
        // null.
        auto bundle = me && me->factory ? me->factory->GetAssetBundleNoCountRefrence(bundleName) : nullptr;
        if (!bundle || !bundle->Value()) {
            if (callback) callback(nullptr);
            return;
        }
        auto request = bundle->Value()->LoadAssetAsync(assetName, type);
        request->OnCompleted(
            [path = std::move(path), callback = std::move(callback)](host::AsyncOperation& done) {
                // An operation of another type casts to null, and the callback then receives a
                // null asset.
                auto* loaded = dynamic_cast<host::AssetBundleRequest*>(&done);
                std::shared_ptr<host::Asset> asset = loaded ? loaded->asset : nullptr;
                if (callback) ResCallbackGuard::Run(path, [&] { callback(std::move(asset)); });
            });
    };
    // Nothing looks a path up while the bundles are asked for, so the
    // record still names this path's bundle.
    Bundles().LoadAssetBundleAsy(*info, std::move(onBundles), uses);
}

// Two loads of one path queue two sets: the first call releases the older, the second releases the
// other and erases the entry, and a third does nothing. A set still in flight may be released too;
// AssetBundleUseSet::Took then returns late uses on arrival.
void AssetBundleResManager::UnLoadAsset(const std::string& path) {
    auto it = m_heldLoads.find(path);
    if (it == m_heldLoads.end()) return;
    // Moved out first, so the set outlives the pop and the erase below.
    auto uses = std::move(it->second.front());
    it->second.pop_front();
    if (it->second.empty()) m_heldLoads.erase(it);
    Bundles().UnLoadAsset(*uses);
}

// The argument goes to the factory as a bundle name, without the file map. No set is remembered,
// so UnLoadAsset cannot release this load.
std::shared_ptr<INativeAssetBundle> AssetBundleResManager::GetAssetBundle(const std::string& path) {
    return Bundles().LoadAssetBundle(path);
}

void AssetBundleResManager::UnLoadAssetBundleTrue(const std::string& filename) {
    Bundles().UnLoadAssetBundleTrue(filename);
}

std::shared_ptr<AssetInfo> AssetBundleResManager::GetAssetInfo(const std::string& AssetPath) {
    return fileMap->GetAssetInfo(AssetPath);
}

void AssetBundleResManager::UnLoadAllAssetBundle(bool flag) {
    Bundles().UnLoadAllAssetBundle(flag);
    ForgetLoads();
}

void AssetBundleResManager::Update(float time) {
    Bundles().Update(time);
}

void AssetBundleResManager::BeginChangeScene(IScene* info) {
    Bundles().BeginChangeScene(info);
}

void AssetBundleResManager::EndChangeScene(IScene* info) {
    Bundles().EndChangeScene(info);
}

std::vector<std::string> AssetBundleResManager::LoadAssetBundles() {
    std::vector<std::string> names;
    for (const auto& bundle : Bundles().LoadedAssetBundles()) names.push_back(bundle->Name());
    return names;
}

// A package the registry does not list is ignored. Unlike in LoadAllMappings, a failing map load
// reaches the caller.
void AssetBundleResManager::LoadPackageMapping(const std::string& packagePath) {
    if (auto entry = AssetBundleVersionControl::Instance().GetPackagePathItem(packagePath))
        fileMap->LoadAssetMapping(entry.get());
}

// The order matters: bundles are unloaded and their sets forgotten while the old records still
// stand, then the map is refilled, and last the factory gets the new records.
void AssetBundleResManager::Reset() {
    Bundles().UnLoadAllAssetBundle(false);
    ForgetLoads();
    fileMap->Reset();
    LoadAllMappings();
    Bundles().Reset(MainRecords());
}

bool AssetBundleResManager::BundleUsable(const std::string& bundleName) const {
    auto record = AssetBundleVersionControl::Instance().GetAssetBundleInfo(bundleName);
    return record && record->VerifyIntegrity(nullptr);
}

// True only when the asset's own bundle and each bundle it depends on are listed and pass
// VerifyIntegrity; the first that does not ends the check.
bool AssetBundleResManager::CheckAssetExist(const std::string& assetName) {
    auto info = fileMap->GetAssetInfo(assetName);
    if (!info) {
        LMDebuger::LogError("CheckAssetExist: cannot find asset info: " + assetName, LoggeTag::FRAMEWORK);
        return false;
    }
    if (!BundleUsable(info->assetBundleFileName)) return false;
    auto depends = GetDependAssetBundles(assetName);
    // No value means the dependencies are unknown and fails the check, while an empty list passes
    // it.
    if (!depends) {
        LMDebuger::LogError("CheckAssetExist: cannot find asset dependencies info: " + assetName,
                            LoggeTag::FRAMEWORK);
        return false;
    }
    for (const auto& depend : *depends)
        if (!BundleUsable(depend)) return false;
    return true;
}

IResource::BundleNames AssetBundleResManager::GetDependAssetBundles(const std::string& assetPath) {
    auto info = fileMap->GetAssetInfo(assetPath);
    if (!info) {
        LMDebuger::LogError("CheckAssetExist: cannot find asset info: " + assetPath, LoggeTag::FRAMEWORK);
        return std::nullopt;
    }
    return Bundles().GetDependAssetBundles(info->assetBundleFileName);
}

IResource::BundleNames AssetBundleResManager::GetDependAssetBundleWithBundleName(
    const std::string& assetBundleName) {
    return Bundles().GetDependAssetBundles(assetBundleName);
}

bool AssetBundleResManager::RegisterAssetBundleLoaded(const std::string& assetBundlePath,
                                                      std::shared_ptr<host::AssetBundle> handle) {
    return Bundles().RegisterAssetBundleLoaded(assetBundlePath, std::move(handle));
}

}  // namespace FrameWork
