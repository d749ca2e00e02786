#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "platform/lua/Ref.h"

namespace uikit {

// A list of handlers of one event of an object. Each handler is added and
// removed on its own (by the id Add answers, or by the script function it
// was made from), or the whole list is replaced at once. Dispatch runs over
// a copy, so a handler may remove itself or another, or add one, safely:
// the change holds from the next dispatch.
template <class... Args>
class UIHandlerList {
public:
    using Handler = std::function<void(Args...)>;

    // An empty handler adds nothing and answers 0.
    int Add(Handler handler, luab::Ref key = {}) {
        if (!handler) return 0;
        m_entries.push_back({++m_lastId, std::move(key), std::move(handler)});
        return m_lastId;
    }
    bool Remove(int id) {
        return std::erase_if(m_entries, [id](const Entry& e) { return e.id == id; }) > 0;
    }
    // Removes the first handler made from this script function.
    bool Remove(const luab::Ref& key) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->key.IsPresent() && it->key == key) {
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    bool Contains(const luab::Ref& key) const {
        for (const auto& e : m_entries)
            if (e.key.IsPresent() && e.key == key) return true;
        return false;
    }
    // The list becomes this one handler (none when empty).
    int Set(Handler handler, luab::Ref key = {}) {
        m_entries.clear();
        return Add(std::move(handler), std::move(key));
    }
    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }
    size_t Size() const { return m_entries.size(); }

    void Invoke(Args... args) const {
        if (m_entries.empty()) return;
        const auto entries = m_entries;
        for (const auto& entry : entries) entry.handler(args...);
    }

private:
    struct Entry {
        int id;
        luab::Ref key;
        Handler handler;
    };
    std::vector<Entry> m_entries;
    int m_lastId = 0;
};

}  // namespace uikit
