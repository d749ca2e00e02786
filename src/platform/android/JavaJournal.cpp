/*
 * Keeps one process-wide list of bridge calls, guarded by a single mutex, and a label for each
 * thread. Record stamps an entry with the calling thread's id and label, so a label has to be set
 * before the calls it is meant to mark. Readers get copies.
 */
#include "platform/android/JavaJournal.h"

#include <mutex>

namespace android {

namespace {

struct Store {
    std::mutex mutex;
    std::vector<JournalEntry> entries;
};

Store& TheStore() {
    static Store store;
    return store;
}

thread_local std::string t_label = "main";

}  // namespace

void JavaJournal::Record(const std::string& className, uint64_t objectId, const std::string& method,
                         const std::vector<JavaValue>& args, const std::string& signature) {
    // Built before the lock is taken, so copying the arguments does not hold up other threads.
    JournalEntry entry{className, objectId, method, args, signature, std::this_thread::get_id(), t_label};
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    s.entries.push_back(std::move(entry));
}

std::vector<JournalEntry> JavaJournal::Entries() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    // A copy made under the lock; entries recorded later do not show up in it.
    return s.entries;
}

std::vector<JournalEntry> JavaJournal::Find(const std::string& className, const std::string& method) {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    std::vector<JournalEntry> found;
    for (const auto& e : s.entries)
        if (e.className == className && e.method == method) found.push_back(e);
    return found;
}

size_t JavaJournal::Size() {
    auto& s = TheStore();
    std::lock_guard lock(s.mutex);
    return s.entries.size();
}

void JavaJournal::Clear() {
    std::vector<JournalEntry> dropped;
    auto& s = TheStore();
    {
        std::lock_guard lock(s.mutex);
        dropped.swap(s.entries);
    }
    // Dropped outside the lock: releasing objects may run their destructors.
}

void SetThreadLabel(std::string label) {
    t_label = std::move(label);
}

const std::string& ThreadLabel() {
    return t_label;
}

}  // namespace android
