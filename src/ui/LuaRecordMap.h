#pragma once
#include <memory>
#include <unordered_map>
#include <utility>

#include "ui/LuaEventCallback.h"

namespace FrameWork {

// Records of a window kept per toolkit object without keeping the object
// alive: an object that went is forgotten the next time it is looked up, so
// a later object at its address never inherits its records. `Drop` is given
// each value that is forgotten or erased.
template <class T, class V>
class LuaRecordMap {
public:
    // The value of `object`, inserted empty when missing.
    V& Open(T& object) {
        if (V* found = Find(object)) return *found;
        auto& entry = m_entries[&object];
        entry.owner = Owner(object);
        return entry.value;
    }
    // Null when `object` has no record.
    V* Find(T& object) {
        auto it = m_entries.find(&object);
        if (it == m_entries.end()) return nullptr;
        // A live owner can only be `object` itself, which sits at its
        // address; an expired one was an earlier object there.
        if (it->second.owner.expired()) {
            V stale = std::move(it->second.value);
            m_entries.erase(it);
            Drop(stale);
            return nullptr;
        }
        return &it->second.value;
    }
    bool Contains(T& object) { return Find(object) != nullptr; }
    bool Erase(T& object) {
        if (!Find(object)) return false;
        auto node = m_entries.extract(&object);
        Drop(node.mapped().value);
        return true;
    }
    size_t Size() const { return m_entries.size(); }
    bool Empty() const { return m_entries.empty(); }
    template <class F>
    void ForEach(F&& visit) {
        for (auto& [object, entry] : m_entries) visit(entry.value);
    }
    void Clear() {
        auto entries = std::move(m_entries);
        m_entries.clear();
        for (auto& [object, entry] : entries) Drop(entry.value);
    }
    ~LuaRecordMap() { Clear(); }

private:
    struct Entry {
        std::weak_ptr<T> owner;
        V value;
    };
    static std::weak_ptr<T> Owner(T& object) {
        return std::static_pointer_cast<T>(object.shared_from_this());
    }
    static void Drop(V& value) { DropRecord(value); }

    std::unordered_map<const T*, Entry> m_entries;
};

}  // namespace FrameWork
