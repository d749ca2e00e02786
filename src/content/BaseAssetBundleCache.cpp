/*
 * Holds bundles in a list kept in arrival order, with a name index beside it for lookups.
 * Additions and single removals pass through helpers that update both, so the two stay in step.
 * Pushing a name that is already held swaps the caller's handle for the held bundle, so callers
 * must go on with the handle as it stands after the push.
 */
#include "content/BaseAssetBundleCache.h"

#include <algorithm>

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "framework/SimplePool.h"

namespace FrameWork {

BaseAssetBundleCache::Bundle BaseAssetBundleCache::GetAssetBundleFromPool(std::string_view AssetBundleName) {
    auto it = m_byName.find(AssetBundleName);
    return it == m_byName.end() ? nullptr : it->second;
}

void BaseAssetBundleCache::PushInAssetBundlePool(Bundle& assetBundle) {
    if (!assetBundle) return;
    Bundle held = GetAssetBundleFromPool(assetBundle->Name());
    if (!held) {
        Append(assetBundle);
        return;
    }
    // Pushing the very object already held is a no-op; without this test it would be logged as a
    // second load.
    if (held == assetBundle) return;
    // A second load of a held bundle (a synchronous load that finished while
    // the asynchronous one was in flight): keeping both would leave the
    // second unreachable and never unloaded. Its objects may already be in
    // use, so they stay.
    if (assetBundle->Value() != held->Value()) assetBundle->UnloadAssetBundleFalse();
    LMDebuger::Log(
        fmt::format("Bundle '{}' was loaded again while held; the held one is kept.", held->Name()),
        LoggeTag::FRAMEWORK);
    assetBundle = held;
}

void BaseAssetBundleCache::UnLoadAssetBundle(std::string_view AssetBundleName) {
    Bundle bundle = GetAssetBundleFromPool(AssetBundleName);
    if (!bundle) return;
    auto it = std::find(InternalAssetBundles.begin(), InternalAssetBundles.end(), bundle);
    // The bundle leaves the list and index before it is unloaded, so a lookup can no longer hand
    // it out.
    if (it != InternalAssetBundles.end()) RemoveAt(static_cast<size_t>(it - InternalAssetBundles.begin()));
    bundle->UnLoadAssetBundle();
}

void BaseAssetBundleCache::PushPreCache(const Bundle& /*assetBundle*/) {
    throw NotImplementedError();
}

void BaseAssetBundleCache::PushAfterCache(const Bundle& assetBundle) {
    if (!HitNextNode) throw NotImplementedError();
    HitNextNode->PushPreCache(assetBundle);
}

void BaseAssetBundleCache::UnLoadAllAssetBundle(bool flag) {
    // The cache is emptied before the first unload, and the local list keeps the bundles alive
    // through the loop.
    std::vector<Bundle> held = std::move(InternalAssetBundles);
    InternalAssetBundles.clear();
    m_byName.clear();
    for (const auto& bundle : held) {
        if (flag)
            bundle->UnLoadAssetBundle();
        else
            bundle->UnloadAssetBundleFalse();
    }
}

void BaseAssetBundleCache::Append(const Bundle& bundle, bool indexed) {
    InternalAssetBundles.push_back(bundle);
    if (indexed) m_byName.emplace(bundle->Name(), bundle);
}

void BaseAssetBundleCache::RemoveAt(size_t index) {
    // Moved out first because erase destroys the slot, while Unindex still needs the bundle's
    // name.
    Bundle bundle = std::move(InternalAssetBundles[index]);
    InternalAssetBundles.erase(InternalAssetBundles.begin() + static_cast<std::ptrdiff_t>(index));
    Unindex(bundle);
}

void BaseAssetBundleCache::Unindex(const Bundle& bundle) {
    auto it = m_byName.find(bundle->Name());
    // Compares identity, so removing an unindexed bundle leaves a namesake's entry alone.
    if (it != m_byName.end() && it->second == bundle) m_byName.erase(it);
}

}  // namespace FrameWork
