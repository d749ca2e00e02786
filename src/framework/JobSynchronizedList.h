#pragma once
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace FrameWork::JobSystem {

// A list under one lock, held for one operation at a time. The indexer
// answers a copy, so T is meant to be a handle (a shared pointer).
template <class T>
class SynchronizedList {
public:
    SynchronizedList() = default;
    SynchronizedList(const SynchronizedList&) = delete;
    SynchronizedList& operator=(const SynchronizedList&) = delete;

    void Add(T item) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_List.push_back(std::move(item));
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_List.size();
    }
    T operator[](size_t index) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_List.at(index);
    }

private:
    std::vector<T> m_List;
    mutable std::mutex m_lock;
};

}  // namespace FrameWork::JobSystem
