#pragma once
#include <glm/glm.hpp>

#include "platform/graphics/CommandBuffer.h"
#include "platform/host/Component.h"

namespace host {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };

// A light's settings; nothing is lit here. Template fields: "lightType"
// ("Directional", "Point", "Spot"), "color", "intensity", "range".
class Light : public Component {
public:
    LightType type = LightType::Directional;
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float range = 10.0f;

    // Buffers every camera's render runs for this light at `event`, in the
    // order added; one already there at that event is not added again.
    void AddCommandBuffer(LightEvent event, std::shared_ptr<CommandBuffer> buffer) {
        m_commandBuffers.Add(event, std::move(buffer));
    }
    void RemoveCommandBuffer(LightEvent event, const std::shared_ptr<CommandBuffer>& buffer) {
        m_commandBuffers.Remove(event, buffer);
    }
    void RemoveAllCommandBuffers() { m_commandBuffers.Clear(); }
    std::vector<std::shared_ptr<CommandBuffer>> GetCommandBuffers(LightEvent event) const {
        return m_commandBuffers.Get(event);
    }
    const AttachedCommandBuffers<LightEvent>& CommandBuffers() const { return m_commandBuffers; }

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    AttachedCommandBuffers<LightEvent> m_commandBuffers;
};

}  // namespace host
