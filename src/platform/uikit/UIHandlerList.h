#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lua/Ref.h"

namespace uikit {

// A list of handlers of one event of an object. Each handler is added and
// removed on its own (by the id Add answers, or by the script function it
// was made from), or the whole list is replaced at once. Dispatch runs over
// the list as it was when the dispatch began, so a handler may remove
// itself or another, or add one, safely: the change holds from the next
// dispatch. The entries are shared with a running dispatch rather than
// copied for it; a change made while one runs copies them first.
template <class... Args>
class UIHandlerList {
public:
    using Handler = std::function<void(Args...)>;

    // An empty handler adds nothing and answers 0.
    int Add(Handler handler, luab::Ref key = {}) {
        if (!handler) return 0;
        Own().push_back({++m_lastId, std::move(key), std::move(handler)});
        return m_lastId;
    }
    bool Remove(int id) {
        const auto matches = [id](const Entry& e) { return e.id == id; };
        if (!m_entries || std::none_of(m_entries->begin(), m_entries->end(), matches)) return false;
        std::erase_if(Own(), matches);
        return true;
    }
    // Removes the first handler made from this script function.
    bool Remove(const luab::Ref& key) {
        if (!m_entries) return false;
        for (size_t i = 0; i < m_entries->size(); ++i) {
            const Entry& e = (*m_entries)[i];
            if (e.key.IsPresent() && e.key == key) {
                Entries& entries = Own();
                entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }
    bool Contains(const luab::Ref& key) const {
        if (!m_entries) return false;
        for (const auto& e : *m_entries)
            if (e.key.IsPresent() && e.key == key) return true;
        return false;
    }
    // The list becomes this one handler (none when empty).
    int Set(Handler handler, luab::Ref key = {}) {
        Clear();
        return Add(std::move(handler), std::move(key));
    }
    void Clear() { m_entries.reset(); }
    bool Empty() const { return !m_entries || m_entries->empty(); }
    size_t Size() const { return m_entries ? m_entries->size() : 0; }

    void Invoke(Args... args) const {
        if (Empty()) return;
        // Held for the whole dispatch: the handlers stay alive even when
        // one of them empties or replaces the list.
        const std::shared_ptr<const Entries> entries = m_entries;
        for (const auto& entry : *entries) entry.handler(args...);
    }

private:
    struct Entry {
        int id;
        luab::Ref key;
        Handler handler;
    };
    using Entries = std::vector<Entry>;

    // The entries to change: copied first while a dispatch (or a copy of
    // the list) shares them.
    Entries& Own() {
        if (!m_entries)
            m_entries = std::make_shared<Entries>();
        else if (m_entries.use_count() > 1)
            m_entries = std::make_shared<Entries>(*m_entries);
        return *m_entries;
    }

    std::shared_ptr<Entries> m_entries;
    int m_lastId = 0;
};

}  // namespace uikit
