#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/graphics/RenderTexture.h"

namespace host {

class Camera;
class Material;
class Mesh;

// When a camera runs the buffers attached to it during its render.
enum class CameraEvent { AfterForwardOpaque = 0 };
// When a light's buffers run: after its shadow map, after its screen-space
// shadow mask.
enum class LightEvent { AfterShadowMap = 0, AfterScreenspaceMask = 1 };

// A target or texture a command names: the camera's own target, whatever is
// bound when the command runs, a temporary by property id, or a texture.
struct RenderTargetIdentifier {
    enum class Kind { CameraTarget, CurrentActive, Temporary, Texture, RenderTexture };
    Kind kind = Kind::CameraTarget;
    int nameId = 0;
    std::shared_ptr<host::Texture> texture;
    std::shared_ptr<host::RenderTexture> renderTexture;

    static RenderTargetIdentifier CameraTarget() { return {}; }
    static RenderTargetIdentifier CurrentActive() { return {Kind::CurrentActive, 0, nullptr, nullptr}; }
    static RenderTargetIdentifier Temporary(int nameId) {
        return {Kind::Temporary, nameId, nullptr, nullptr};
    }
    static RenderTargetIdentifier Of(std::shared_ptr<host::Texture> t) {
        return {Kind::Texture, 0, std::move(t), nullptr};
    }
    static RenderTargetIdentifier Of(std::shared_ptr<host::RenderTexture> t) {
        return {Kind::RenderTexture, 0, nullptr, std::move(t)};
    }
    std::string Describe() const;
};

// A list of drawing work recorded once and run by the camera (or light) it
// is attached to, at that attachment's event. Running applies the global
// shader values it sets and takes the temporaries it asks for; draws and
// copies are only written into the frame's render log.
class CommandBuffer {
public:
    explicit CommandBuffer(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    int SizeInCommands() const { return static_cast<int>(m_commands.size()); }

    // Empties the buffer.
    void Clear() { m_commands.clear(); }
    void SetGlobalFloat(const std::string& name, float value);
    void SetGlobalVector(const std::string& name, const glm::vec4& value);
    void SetGlobalVectorArray(const std::string& name, std::vector<glm::vec4> values);
    void SetGlobalTexture(const std::string& name, RenderTargetIdentifier texture);
    void SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth);
    void SetRenderTarget(RenderTargetIdentifier target) { SetRenderTarget(target, target); }
    void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color, float depth = 1.0f);
    void DrawMesh(std::shared_ptr<Mesh> mesh, const glm::mat4& matrix, std::shared_ptr<Material> material,
                  int subMesh = 0, int pass = -1);
    // A width or height of -1 is the rendering camera's pixel size then.
    // Sizes below -1 or 0 throw std::invalid_argument and record nothing.
    void GetTemporaryRT(int nameId, int width, int height, int depth = 0,
                        FilterMode filter = FilterMode::Point,
                        RenderTextureFormat format = RenderTextureFormat::Default);
    void ReleaseTemporaryRT(int nameId);
    void Blit(RenderTargetIdentifier source, RenderTargetIdentifier destination,
              std::shared_ptr<Material> material = nullptr, int pass = -1);

    // The commands as recorded, in order.
    nlohmann::json Describe() const;
    // Runs the buffer for `camera` (null for a light's buffer outside any
    // camera): returns what ran, with temporaries at their real sizes.
    // Temporaries it leaves taken are handed to `temporaries` for the
    // render to give back.
    struct Temporary {
        int nameId;
        std::shared_ptr<host::RenderTexture> texture;
    };
    nlohmann::json Execute(const Camera* camera, std::vector<Temporary>& temporaries) const;

private:
    struct Command {
        std::string op;
        std::string name;
        float number = 0;
        glm::vec4 vector{0};
        std::vector<glm::vec4> vectors;
        RenderTargetIdentifier first;
        RenderTargetIdentifier second;
        std::shared_ptr<Mesh> mesh;
        std::shared_ptr<Material> material;
        glm::mat4 matrix{1.0f};
        int ints[4] = {0, 0, 0, 0};
        bool flags[2] = {false, false};
        FilterMode filter = FilterMode::Point;
        RenderTextureFormat format = RenderTextureFormat::Default;
    };
    static nlohmann::json Describe(const Command& command);

    std::string m_name;
    std::vector<Command> m_commands;
};

// The buffers attached to a camera or a light, each at its event, in the
// order added. Adding one already there at that event adds nothing.
template <class Event>
class AttachedCommandBuffers {
public:
    struct Entry {
        Event event;
        std::shared_ptr<CommandBuffer> buffer;
    };
    void Add(Event event, std::shared_ptr<CommandBuffer> buffer) {
        if (!buffer) return;
        for (const auto& e : m_entries)
            if (e.event == event && e.buffer == buffer) return;
        m_entries.push_back({event, std::move(buffer)});
    }
    void Remove(Event event, const std::shared_ptr<CommandBuffer>& buffer) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.event == event && e.buffer == buffer; });
    }
    void RemoveAll(Event event) {
        std::erase_if(m_entries, [&](const Entry& e) { return e.event == event; });
    }
    void Clear() { m_entries.clear(); }
    std::vector<std::shared_ptr<CommandBuffer>> Get(Event event) const {
        std::vector<std::shared_ptr<CommandBuffer>> out;
        for (const auto& e : m_entries)
            if (e.event == event) out.push_back(e.buffer);
        return out;
    }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

}  // namespace host
