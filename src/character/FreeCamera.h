#pragma once

#include <glm/vec3.hpp>

#include "platform/host/Component.h"

namespace LMPhysics {

// On a camera's object: a left drag turns `Target` about the world's up
// axis and the scroll wheel moves the camera towards or away from it.
class FreeCamera : public host::Component {
public:
    static constexpr glm::vec3 kUpDirection{0.0f, 1.0f, 0.0f};

    host::ObjectPtr Target;
    float moveSpeed = 30;
    float rotateSpeed = 0.2f;
    float SrollSpeed = 10;
    float minY = 5, maxY = 20, minX = 40, maxX = 240, minZ = 0, maxZ = 240;
    float HeightChangeTime = 0.3f, HeightSpeed = 0.05f;
    float m_fLastMousePosX = 0, m_fLastMousePosY = 0;
    bool m_bMouseLeftKeyDown = false;
    float m_fLastLeftMousePosX = 0, m_fLastLeftMousePosY = 0;
    bool m_bMouseRightKeyDown = false;
    float phiBoundMin = -89, phiBoundMax = 89;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnUpdate() override;

private:
    void LeftButton();
    void RightButton();
    void Wheel();
};

}  // namespace LMPhysics
