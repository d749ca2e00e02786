#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/JobAutoResetEvent.h"

namespace FrameWork::JobSystem {

// A first-in first-out queue under one lock, held for one operation at a
// time. Every enqueue also sets the queue's own event. The count is mirrored
// outside the lock, so that asking an idle queue costs no lock: idle workers
// ask all of them all the time.
template <class T>
class SynchronizedQueue {
public:
    SynchronizedQueue() = default;
    SynchronizedQueue(const SynchronizedQueue&) = delete;
    SynchronizedQueue& operator=(const SynchronizedQueue&) = delete;

    void Enqueue(T item) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_Queue.push_back(std::move(item));
            m_count.store(m_Queue.size());
        }
        m_cvar.Set();
    }

    // False (and `item` left as it was) when the queue is empty.
    bool TryDequeue(T& item) {
        if (m_count.load() == 0) return false;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_Queue.empty()) return false;
        item = std::move(m_Queue.front());
        m_Queue.pop_front();
        m_count.store(m_Queue.size());
        return true;
    }

    size_t Count() const { return m_count.load(); }

    // Reorders by `key(item)` descending, equal keys keeping their order.
    // The key is computed once per item, under the lock, so it must neither
    // throw nor touch this queue.
    template <class Key>
    void Sort(Key&& key) {
        std::lock_guard<std::mutex> lock(m_lock);
        using K = decltype(key(m_Queue.front()));
        std::vector<std::pair<K, T>> keyed;
        keyed.reserve(m_Queue.size());
        for (T& item : m_Queue) {
            K k = key(item);
            keyed.emplace_back(std::move(k), std::move(item));
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return b.first < a.first; });
        m_Queue.clear();
        for (auto& entry : keyed) m_Queue.push_back(std::move(entry.second));
    }

private:
    std::deque<T> m_Queue;
    std::atomic<size_t> m_count{0};
    mutable std::mutex m_lock;
    AutoResetEvent m_cvar;
};

}  // namespace FrameWork::JobSystem
