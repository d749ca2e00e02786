/*
 * Collects records in call order behind one mutex and answers queries by scanning them. Queries
 * that return records hand out copies, so callers can read them while other threads go on adding.
 */
#include "platform/host/Recorder.h"

namespace host {

void Recorder::Add(std::string kind, std::string what, std::string detail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.push_back(Record{std::move(kind), std::move(what), std::move(detail)});
}

std::vector<Record> Recorder::All() const {
    // The lock is held until the returned copy is made.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<Record> Recorder::OfKind(const std::string& kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Record> out;
    for (const auto& r : m_records)
        if (r.kind == kind) out.push_back(r);
    return out;
}

size_t Recorder::Count(const std::string& kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const auto& r : m_records)
        if (r.kind == kind) ++n;
    return n;
}

size_t Recorder::Count(const std::string& kind, const std::string& what) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    for (const auto& r : m_records)
        if (r.kind == kind && r.what == what) ++n;
    return n;
}

bool Recorder::Has(const std::string& kind, const std::string& what) const {
    // Takes no lock itself: Count locks the mutex, which is not recursive, so locking here as well
    // would deadlock.
    return Count(kind, what) > 0;
}

void Recorder::Clear() {
    // Counts taken afterwards start from zero.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

}  // namespace host
