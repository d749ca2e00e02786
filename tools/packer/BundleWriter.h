#pragma once
#include <map>
#include <string>

namespace FrameWork::Tools {

// Writes a content bundle: a zip archive of named entries. Entries are
// written in name order with a fixed time stamp, so the same input gives the
// same bytes (and the same MD5) on every run. The archive replaces the
// target file at once (libzip writes beside it and renames).
class BundleWriter {
public:
    void Add(const std::string& entry, std::string bytes);
    bool Empty() const { return m_entries.empty(); }
    // Raises std::runtime_error on failure.
    void Write(const std::string& path) const;

private:
    std::map<std::string, std::string> m_entries;
};

}  // namespace FrameWork::Tools
