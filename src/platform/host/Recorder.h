#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

// One thing the host was asked to do, kept so tests can assert behaviour that
// is only visible through the platform ("bundle.load", "pref.set", ...).
struct Record {
    std::string kind;
    std::string what;
    std::string detail;
};

// Append-only journal of host requests. Thread-safe, since workers may ask the
// host for file-backed services.
class Recorder {
public:
    void Add(std::string kind, std::string what, std::string detail = {});
    std::vector<Record> All() const;
    std::vector<Record> OfKind(const std::string& kind) const;
    size_t Count(const std::string& kind) const;
    size_t Count(const std::string& kind, const std::string& what) const;
    bool Has(const std::string& kind, const std::string& what) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

}  // namespace host
