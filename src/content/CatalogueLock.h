#pragma once
#include <mutex>
#include <shared_mutex>

namespace FrameWork {

// The one reader-writer lock over the content catalogue: the version
// registry, its bundle index and every package's record dictionary (which
// the index shares), and the record fields the catalogue changes. The main
// thread builds and changes them; download and extraction workers read them
// while they run. Writers hold it exclusively, readers shared. It is not
// recursive: code that holds it never calls a catalogue operation that takes
// it again.
class CatalogueLock {
public:
    using ReadGuard = std::shared_lock<std::shared_mutex>;
    using WriteGuard = std::unique_lock<std::shared_mutex>;

    static std::shared_mutex& Mutex() {
        static std::shared_mutex mutex;
        return mutex;
    }
    // A worker that reads fields of a record it was handed holds this while
    // it reads.
    static ReadGuard Read() { return ReadGuard(Mutex()); }
    static WriteGuard Write() { return WriteGuard(Mutex()); }
};

}  // namespace FrameWork
