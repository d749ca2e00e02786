#pragma once
#include <functional>
#include <map>
#include <string>
#include <variant>

namespace host {

class Recorder;

// Key-value preference store of strings, ints and floats. Values change in
// memory; Save() writes them to the store's file atomically (temporary file,
// flush, rename), so a crash mid-save leaves the previous file whole.
// A file that cannot be read as a store is moved aside (same name plus
// ".corrupt") and the store starts empty, reported once through `warn`;
// single entries of an unknown shape are skipped.
class Preferences {
public:
    using WarningHandler = std::function<void(const std::string& text)>;
    Preferences(std::string file, Recorder* recorder, WarningHandler warn = {});

    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    int GetInt(const std::string& key, int fallback = 0) const;
    float GetFloat(const std::string& key, float fallback = 0.0f) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    // Answers false (and keeps the previous file) when the file cannot be written.
    bool Save();
    // Re-reads the file (what a new process would see).
    void Reload();
    const std::string& File() const { return m_file; }

    // Test seam: runs after the temporary file is written and flushed and
    // before it is renamed into place; throwing from it simulates a crash.
    std::function<void()> beforeRename;

private:
    using Value = std::variant<std::string, int, float>;
    std::string m_file;
    Recorder* m_recorder;
    WarningHandler m_warn;
    std::map<std::string, Value> m_values;
};

}  // namespace host
