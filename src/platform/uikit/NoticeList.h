#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace uikit {

// Handlers that components add while enabled and remove while disabled. A
// handler removed while the list runs is skipped; one added then waits for
// the next run.
template <class... Args>
class NoticeList {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler handler) {
        m_entries.push_back({++m_lastId, std::move(handler)});
        return m_lastId;
    }
    void Remove(int id) {
        for (auto& entry : m_entries)
            if (entry.id == id) entry.handler = nullptr;
    }
    void Clear() {
        for (auto& entry : m_entries) entry.handler = nullptr;
    }
    bool Empty() const {
        for (const auto& entry : m_entries)
            if (entry.handler) return false;
        return true;
    }
    void Raise(Args... args) {
        const size_t count = m_entries.size();
        for (size_t i = 0; i < count && i < m_entries.size(); ++i) {
            auto handler = m_entries[i].handler;
            if (handler) handler(args...);
        }
        std::erase_if(m_entries, [](const Entry& e) { return !e.handler; });
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    std::vector<Entry> m_entries;
    int m_lastId = 0;
};

}  // namespace uikit
