#pragma once
#include <atomic>
#include <mutex>

namespace FrameWork {

// A process-wide instance of T, made on first use by T's argument-free
// constructor and never replaced or released. Any thread may ask for it; the
// instance is made at most once, under a lock per closed type.
template <class T>
class Singleton {
public:
    static T& Instance() {
        T* instance = _instance.load(std::memory_order_acquire);
        if (!instance) {
            std::lock_guard<std::mutex> guard(_lock);
            instance = _instance.load(std::memory_order_relaxed);
            if (!instance) {
                instance = new T();  // a failure propagates once the lock is released
                _instance.store(instance, std::memory_order_release);
            }
        }
        return *instance;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::mutex _lock;
};

}  // namespace FrameWork
