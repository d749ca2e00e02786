#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "content/AssetBundleCacheType.h"
#include "content/BaseAssetBundleCache.h"
#include "framework/ApplicationQuality.h"

namespace FrameWork {

// A cache of resident bundles: it accepts only the bundles of its member
// list, which the version data's cache flags give for the device's quality
// level, and never hands them on when their uses end. The list is built
// once, when the chain is built.
class MemberAssetBundleCache : public BaseAssetBundleCache {
public:
    MemberAssetBundleCache(CacheNotify* notify, AssetBundleCacheType type)
        : BaseAssetBundleCache(notify), m_type(type) {}

    bool HitAssetBundle(Bundle& assetBundle) override;
    Bundle GetAssetBundleWithReference(std::string_view AssetBundleName) override;
    // The flagged main-package records' bundles and their dependencies.
    void Config(const std::shared_ptr<BundleInfoTable>& assetBundleInfos) override;

    const std::vector<std::string>& MemberList() const { return m_DefaultAssetBundleList; }
    ApplicationQuality Qulity() const { return m_ApplicationQulity; }

protected:
    std::vector<std::string> m_DefaultAssetBundleList;
    ApplicationQuality m_ApplicationQulity = ApplicationQuality::UnKnow;

private:
    AssetBundleCacheType m_type;
    std::unordered_set<std::string, TransparentStringHash, std::equal_to<>> m_members;
};

}  // namespace FrameWork
