/*
 * Turns bundle names and directory keys into the bytes of an asset map. An index is a name's
 * position in m_bundles, so the names are written in the order they were added, while directory
 * keys come out sorted.
 */
#include "AssetMapWriter.h"

#include <stdexcept>

#include "content/ByteWriter.h"

namespace FrameWork::Tools {

int32_t AssetMapWriter::BundleIndex(const std::string& bundleName) {
    auto [it, added] = m_indexOf.try_emplace(bundleName, static_cast<int32_t>(m_bundles.size()));
    if (added) m_bundles.push_back(bundleName);
    return it->second;
}

// Every file of a directory may pass the same pair again; only a different index for a known key
// raises.
void AssetMapWriter::SetDirectory(const std::string& key, int32_t index) {
    auto [it, added] = m_directories.try_emplace(key, index);
    if (!added && it->second != index)
        throw std::invalid_argument("Failed to map directory '" + key +
                                    "': it already goes to another bundle.");
}

std::string AssetMapWriter::Bytes() const {
    ByteWriter writer;
    writer.WriteInt32(HeaderValue);
    writer.WriteString(HeaderText);
    writer.WriteInt32(static_cast<int32_t>(m_bundles.size()));
    for (const auto& name : m_bundles) writer.WriteString(name);
    writer.WriteInt32(static_cast<int32_t>(m_directories.size()));
    for (const auto& [key, index] : m_directories) {
        writer.WriteString(key);
        writer.WriteInt32(index);
    }
    return writer.Take();
}

}  // namespace FrameWork::Tools
