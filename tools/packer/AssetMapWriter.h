#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace FrameWork::Tools {

// Builds the bytes of one package's asset file map: a header value and text
// (ignored by the reader), the bundle names, then one entry per asset
// directory key with its bundle index, or -1 for one bundle per file.
class AssetMapWriter {
public:
    static constexpr int32_t HeaderValue = 1;
    static constexpr const char* HeaderText = "lumara-pack asset map";

    // The index of a bundle name, added on first use.
    int32_t BundleIndex(const std::string& bundleName);
    // Raises std::invalid_argument when the key is there with another index.
    void SetDirectory(const std::string& key, int32_t index);
    const std::vector<std::string>& Bundles() const { return m_bundles; }
    const std::map<std::string, int32_t>& Directories() const { return m_directories; }
    std::string Bytes() const;

private:
    std::vector<std::string> m_bundles;
    std::map<std::string, int32_t> m_indexOf;
    std::map<std::string, int32_t> m_directories;
};

}  // namespace FrameWork::Tools
