#pragma once
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace testsupport {

// Writes a content bundle (zip archive of named assets) for tests.
class BundleBuilder {
public:
    BundleBuilder& Add(const std::string& entry, std::string bytes);
    BundleBuilder& AddJson(const std::string& entry, const nlohmann::json& value);
    // Writes the archive; throws std::runtime_error on failure.
    void Write(const std::string& path) const;
    // The archive's bytes.
    std::string Bytes() const;

private:
    std::map<std::string, std::string> m_entries;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace testsupport
