#include "content/AssetInfoPool.h"

namespace FrameWork {

void AssetInfoPool::Init() {
    index.clear();
    cache.clear();
    cache.reserve(static_cast<size_t>(MAXPOOL_SIZE));
}

void AssetInfoPool::Reset() {
    index.clear();
    cache.clear();
}

std::shared_ptr<AssetInfo> AssetInfoPool::Find(std::string_view key) const {
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second;
}

const std::shared_ptr<AssetInfo>& AssetInfoPool::Enter(std::string_view key) {
    if (cache.size() < static_cast<size_t>(MAXPOOL_SIZE) || index.empty()) {
        index.emplace_back(key);
        return cache.emplace(std::string(key), std::make_shared<AssetInfo>(std::string(key))).first->second;
    }
    // The oldest path's node is taken out, given the new key and put back:
    // the record object, and the slot that holds it, stay where they are.
    auto node = cache.extract(index.front());
    index.pop_front();
    node.key().assign(key);
    AssetInfo& record = *node.mapped();
    record.fileName.assign(key);
    record.assetName.clear();
    record.assetBundleFileName.clear();
    index.emplace_back(key);
    return cache.insert(std::move(node)).position->second;
}

}  // namespace FrameWork
