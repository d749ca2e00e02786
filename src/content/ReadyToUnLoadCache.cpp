/*
 * Keeps bundles until the next Update unloads them, and lets a load take one back before then. A
 * plain pool lookup leaves the bundle in the list, while a lookup with a reference takes it out,
 * offers it to the notify center and counts one use.
 */
#include "content/ReadyToUnLoadCache.h"

#include <algorithm>

#include "content/CacheNotify.h"

namespace FrameWork {

namespace {

auto NameIs(std::string_view name) {
    return [name](const BaseAssetBundleCache::Bundle& b) { return b->Name() == name; };
}

}  // namespace

BaseAssetBundleCache::Bundle ReadyToUnLoadCache::GetAssetBundleFromPool(std::string_view AssetBundleName) {
    auto it = std::find_if(InternalAssetBundles.begin(), InternalAssetBundles.end(), NameIs(AssetBundleName));
    return it == InternalAssetBundles.end() ? nullptr : *it;
}

BaseAssetBundleCache::Bundle ReadyToUnLoadCache::GetAssetBundleWithReference(
    std::string_view AssetBundleName) {
    auto it = std::find_if(InternalAssetBundles.begin(), InternalAssetBundles.end(), NameIs(AssetBundleName));
    if (it == InternalAssetBundles.end()) return nullptr;
    // The handle is copied first because `it` must not be used once RemoveAt has changed the list.
    Bundle bundle = *it;
    RemoveAt(static_cast<size_t>(it - InternalAssetBundles.begin()));
    // The use is counted on whichever object the chain keeps.
    if (nofityCenter) nofityCenter->PushFromBegin(bundle);
    bundle->IncreaseRefrence();
    return bundle;
}

void ReadyToUnLoadCache::Update(float /*time*/) {
    // The list is moved out and emptied before the loop, so an unload that touches this cache
    // cannot change the list being walked.
    std::vector<Bundle> waiting = std::move(InternalAssetBundles);
    InternalAssetBundles.clear();
    for (const auto& bundle : waiting) bundle->UnLoadAssetBundle();
}

}  // namespace FrameWork
