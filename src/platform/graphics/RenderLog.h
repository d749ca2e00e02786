#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace host {

class Material;

// One thing drawn in a frame. Textures are named by name and instance id
// (0 and "" for the screen or for no source), and a material by its values
// at the moment of the call, since scripts change it right after.
struct RenderLogEntry {
    enum class Kind { Blit };
    Kind kind = Kind::Blit;
    std::string source;
    int sourceId = 0;
    std::string destination;
    int destinationId = 0;
    std::string material;
    std::string shader;
    int pass = -1;  // every pass
    std::unordered_map<int, float> floats;
    std::unordered_map<int, glm::vec4> vectors;

    // Copies the material's own values (not the shader's defaults).
    void TakeMaterial(const Material& m);
    // The recorded value, else zero.
    float GetFloat(const std::string& name) const;
    glm::vec4 GetVector(const std::string& name) const;
};

// What was drawn this frame, in call order. Whoever runs the frame clears it
// at the frame's start.
class RenderLog {
public:
    static RenderLog& Current();
    void Add(RenderLogEntry entry) { m_entries.push_back(std::move(entry)); }
    const std::vector<RenderLogEntry>& Entries() const { return m_entries; }
    void Clear() { m_entries.clear(); }

private:
    std::vector<RenderLogEntry> m_entries;
};

}  // namespace host
