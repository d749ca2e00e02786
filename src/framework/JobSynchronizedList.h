#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace FrameWork::JobSystem {

// A list under one lock, held for one operation at a time. The indexer
// answers a copy, so T is meant to be a handle (a shared pointer). The count
// is mirrored outside the lock, so a reader can tell cheaply whether its
// Snapshot() is still whole.
template <class T>
class SynchronizedList {
public:
    SynchronizedList() = default;
    SynchronizedList(const SynchronizedList&) = delete;
    SynchronizedList& operator=(const SynchronizedList&) = delete;

    void Add(T item) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_List.push_back(std::move(item));
        m_count.store(m_List.size());
    }
    size_t Count() const { return m_count.load(); }
    T operator[](size_t index) const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_List.at(index);
    }
    std::vector<T> Snapshot() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_List;
    }

private:
    std::vector<T> m_List;
    std::atomic<size_t> m_count{0};
    mutable std::mutex m_lock;
};

}  // namespace FrameWork::JobSystem
