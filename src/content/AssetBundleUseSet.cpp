/*
 * Collects the bundles one load took a use of and returns those uses together.
 */
#include "content/AssetBundleUseSet.h"

#include "content/AssetBundleCacheCenter.h"

namespace FrameWork {

void AssetBundleUseSet::Took(const std::shared_ptr<NativeAssetBundle>& bundle) {
    if (!bundle) return;
    if (!m_givenBack) {
        m_bundles.push_back(bundle);
        return;
    }
    // The set was already given back, so a late use is returned at once.
    bundle->ReduceRefrence();
    if (m_center) m_center->ClearUnUseAssetBundle();
}

void AssetBundleUseSet::GiveBack() {
    m_givenBack = true;
    // Emptied first, so a second GiveBack reduces no count twice.
    std::vector<std::shared_ptr<NativeAssetBundle>> taken = std::move(m_bundles);
    m_bundles.clear();
    for (const auto& bundle : taken) bundle->ReduceRefrence();
    if (m_center) m_center->ClearUnUseAssetBundle();
}

}  // namespace FrameWork
