#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace host {

class Material;
class Renderer;

// One thing drawn in a frame. Textures are named by name and instance id
// (0 and "" for the screen or for no source), and a material by its values
// at the moment of the call, since scripts change it right after.
struct RenderLogEntry {
    enum class Kind { Blit, Render };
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
    // A render: the camera's state as it rendered, its command buffers as
    // they ran and its image chain.
    nlohmann::json render;
    // The renderers a render would draw, in drawing order. Kept as they are
    // and written out only on asking, since a frame draws thousands.
    struct Drawn {
        std::shared_ptr<Renderer> renderer;
        int queue = 0;
        float distance = 0;
    };
    std::vector<Drawn> drawn;

    // Copies the material's own values (not the shader's defaults).
    void TakeMaterial(const Material& m);
    // The recorded value, else zero.
    float GetFloat(const std::string& name) const;
    glm::vec4 GetVector(const std::string& name) const;
    // {"kind": "blit", ...} or the render's record with "kind": "render"
    // and its "renderers" ({"object", "queue", "distance", "material"}).
    nlohmann::json ToJson() const;
};

// What was drawn this frame, in call order. The end of each frame's render
// phase moves it into the last frame's log and starts an empty one, so work
// done after the render phase (end-of-frame captures) opens the next log.
class RenderLog {
public:
    static RenderLog& Current();
    static RenderLog& LastFrame();
    void Add(RenderLogEntry entry) { m_entries.push_back(std::move(entry)); }
    const std::vector<RenderLogEntry>& Entries() const { return m_entries; }
    std::vector<RenderLogEntry>& Entries() { return m_entries; }
    // The entries of one kind, in order.
    std::vector<const RenderLogEntry*> OfKind(RenderLogEntry::Kind kind) const;
    void Clear() { m_entries.clear(); }
    // Current into the last frame's log; current starts empty.
    static void EndFrame();
    // {"entries": [...]}, each {"kind": "blit", ...} or {"kind": "render", ...}.
    nlohmann::json ToJson() const;

private:
    std::vector<RenderLogEntry> m_entries;
};

}  // namespace host
