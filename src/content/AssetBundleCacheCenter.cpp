/*
 * Builds the chain of bundle caches and passes each request along it. Two lists hold the same
 * caches in different orders: lookups walk the get list and stop at the first answer, while a new
 * bundle walks the hit list until a cache takes it. Updates, clean-up and unloading reach every
 * cache, in hit order. Scene changes go to the notifier instead, which exists only once Init has
 * run.
 */
#include "content/AssetBundleCacheCenter.h"

#include <algorithm>

#include "content/DefaultAssetBundleCache.h"
#include "content/InsideAssetBundleCache.h"
#include "content/ReadyToUnLoadCache.h"
#include "content/ReferencesCache.h"
#include "framework/LMDebuger.h"

namespace FrameWork {

void AssetBundleCacheCenter::Init(const std::shared_ptr<BundleInfoTable>& BundleInfos) {
    // The old caches were handed a raw pointer to the old notifier, so the lists are emptied
    // before it is replaced.
    m_getCaches.clear();
    m_hitCaches.clear();
    notify = std::make_unique<CacheNotify>(this);
    // A member list that cannot be built leaves that cache empty; the chain
    // itself is always whole, so every bundle still finds a home.
    auto configured = [&](std::shared_ptr<BaseAssetBundleCache> cache) {
        try {
            cache->Config(BundleInfos);
        } catch (const std::exception& e) {
            LMDebuger::LogError(std::string("Failed to build the resident bundle list: ") + e.what() + ".",
                                LoggeTag::FRAMEWORK);
            // Null counts as no records, so this second call has no table to fail on.
            cache->Config(nullptr);
        }
        return cache;
    };
    AddCacheItems(configured(std::make_shared<InsideAssetBundleCache>(notify.get())));
    AddCacheItems(configured(std::make_shared<DefaultAssetBundleCache>(notify.get())));
    AddCacheItems(std::make_shared<ReferencesCache>(notify.get()));
    AddCacheItems(std::make_shared<ReadyToUnLoadCache>(notify.get()));
}

std::shared_ptr<BaseAssetBundleCache> AssetBundleCacheCenter::AddCacheItems(
    std::shared_ptr<BaseAssetBundleCache> cache) {
    m_getCaches.push_back(cache);
    m_hitCaches.push_back(cache);
    // The sort is stable, so caches of equal priority keep the order they were added in.
    std::stable_sort(m_getCaches.begin(), m_getCaches.end(), [](const auto& a, const auto& b) {
        return a->CacheGetPriority() < b->CacheGetPriority();
    });
    std::stable_sort(m_hitCaches.begin(), m_hitCaches.end(), [](const auto& a, const auto& b) {
        return a->CacheHitPriorit() < b->CacheHitPriorit();
    });
    // A new cache can land anywhere in the order, so all links are set again; with four caches, 0
    // points to 1, 1 to 2, 2 to 3, and 3 to null. The pointers do not own: the list keeps the
    // caches alive.
    for (size_t i = 0; i < m_hitCaches.size(); ++i)
        m_hitCaches[i]->HitNextNode = i + 1 < m_hitCaches.size() ? m_hitCaches[i + 1].get() : nullptr;
    return cache;
}

AssetBundleCacheCenter::Bundle AssetBundleCacheCenter::GetAssetBundleWithOutReference(
    std::string_view assetBundleName) const {
    for (const auto& cache : m_getCaches)
        if (auto bundle = cache->GetAssetBundleWithOutReference(assetBundleName)) return bundle;
    return nullptr;
}

AssetBundleCacheCenter::Bundle AssetBundleCacheCenter::GetAssetBundleWithReference(
    std::string_view assetBundleName) const {
    // The first answer ends the search, so no later cache can count the same use again.
    for (const auto& cache : m_getCaches)
        if (auto bundle = cache->GetAssetBundleWithReference(assetBundleName)) return bundle;
    return nullptr;
}

bool AssetBundleCacheCenter::HitAssetBundle(Bundle& assetBundle) {
    for (const auto& cache : m_hitCaches)
        if (cache->HitAssetBundle(assetBundle)) return true;
    // No cache took the bundle, which is also the answer before Init, when the list is empty.
    return false;
}

void AssetBundleCacheCenter::Update(float time) {
    for (const auto& cache : m_hitCaches) cache->Update(time);
}

void AssetBundleCacheCenter::ClearUnUseAssetBundle() {
    for (const auto& cache : m_hitCaches) cache->ClearUnUseAssetBundle();
}

std::vector<AssetBundleCacheCenter::Bundle> AssetBundleCacheCenter::LoadedAssetBundles() const {
    // The result shares ownership of the bundles, so it stays usable while the caches change.
    std::vector<Bundle> all;
    for (const auto& cache : m_hitCaches) {
        const auto& held = cache->LoadedAssetBundles();
        all.insert(all.end(), held.begin(), held.end());
    }
    return all;
}

void AssetBundleCacheCenter::UnLoadAssetBundleTrue(std::string_view AssetBundleName) {
    for (const auto& cache : m_hitCaches) cache->UnLoadAssetBundle(AssetBundleName);
}

void AssetBundleCacheCenter::UnLoadAllAssetBundle(bool flag) {
    for (const auto& cache : m_hitCaches) cache->UnLoadAllAssetBundle(flag);
}

void AssetBundleCacheCenter::BeginChangeScene(IScene* info) {
    if (notify) notify->ReSetReference(info);
}

void AssetBundleCacheCenter::EndChangeScene(IScene* info) {
    if (notify) notify->ClearUnUseAssetBunlde(info);
}

}  // namespace FrameWork
