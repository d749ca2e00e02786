#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/AssetInfo.h"
#include "content/OrderedDictionary.h"

namespace FrameWork {

// A bounded pool of the asset file map's records by asset path. Once full it
// recycles the oldest path's record object in place (first in, first out by
// first lookup; a hit does not refresh), so a record handed out is valid
// until 256 further distinct paths were looked up. Main thread only.
class AssetInfoPool {
public:
    static inline int MAXPOOL_SIZE = 256;

    AssetInfoPool() { Init(); }
    void Init();
    void Reset();

    // The pooled record, or null.
    std::shared_ptr<AssetInfo> Find(std::string_view key) const;
    // The pooled record, or a fresh unresolved one entered into the pool.
    // The reference stays valid, naming the same record object, until
    // Reset; copy it to keep the record beyond that.
    // The hit is inline: it is the hot path of every asset lookup.
    const std::shared_ptr<AssetInfo>& GetInfoOrEmpty(std::string_view key) {
        if (auto it = cache.find(key); it != cache.end()) return it->second;
        return Enter(key);
    }
    size_t Count() const { return cache.size(); }

private:
    // A fresh record for `key`, or the oldest one recycled.
    const std::shared_ptr<AssetInfo>& Enter(std::string_view key);

    std::deque<std::string> index;
    // Not noexcept on purpose: the standard map then keeps each key's hash
    // in its node, so a lookup compares hashes before keys and never hashes
    // a neighbour's key to find where its bucket ends.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::shared_ptr<AssetInfo>, KeyHash, std::equal_to<>> cache;
};

}  // namespace FrameWork
