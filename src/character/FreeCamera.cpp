#include "character/FreeCamera.h"

#include "character/RigVector.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"

namespace LMPhysics {

void FreeCamera::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    if (auto it = fields.find("Target"); it != fields.end()) Target = context.ResolveObject(*it);
    rotateSpeed = host::FloatField(fields, "rotateSpeed", rotateSpeed);
    SrollSpeed = host::FloatField(fields, "SrollSpeed", SrollSpeed);
}

void FreeCamera::OnUpdate() {
    LeftButton();
    RightButton();
    Wheel();
}

void FreeCamera::LeftButton() {
    const auto& input = host::Host::Current().Input();
    const glm::vec3 pointer = input.MousePosition();
    if (input.GetMouseButtonDown(0)) {
        if (!m_bMouseLeftKeyDown) {
            m_bMouseLeftKeyDown = true;
            m_fLastMousePosX = pointer.x;
            m_fLastMousePosY = pointer.y;
        }
    } else if (input.GetMouseButtonUp(0)) {
        if (m_bMouseLeftKeyDown) {
            m_bMouseLeftKeyDown = false;
            m_fLastMousePosX = 0;
            m_fLastMousePosY = 0;
        }
    } else if (input.GetMouseButton(0) && m_bMouseLeftKeyDown) {
        if (Target && !Target->IsDestroyed())
            Target->transform().Rotate(kUpDirection, (pointer.x - m_fLastMousePosX) * rotateSpeed);
        m_fLastMousePosX = pointer.x;
        m_fLastMousePosY = pointer.y;
    }
}

void FreeCamera::RightButton() {
    const auto& input = host::Host::Current().Input();
    const glm::vec3 pointer = input.MousePosition();
    if (input.GetMouseButtonDown(1)) {
        if (!m_bMouseRightKeyDown) {
            m_bMouseRightKeyDown = true;
            m_fLastLeftMousePosX = pointer.x;
            m_fLastLeftMousePosY = pointer.y;
        }
    } else if (input.GetMouseButtonUp(1)) {
        if (m_bMouseRightKeyDown) {
            m_bMouseRightKeyDown = false;
            m_fLastLeftMousePosX = 0;
            m_fLastLeftMousePosY = 0;
        }
    }
}

void FreeCamera::Wheel() {
    const float axis = host::Host::Current().Input().GetAxis(host::Input::kScrollAxis);
    if (axis == 0 || !Target || Target->IsDestroyed()) return;
    auto& camera = transform();
    const glm::vec3 towards = unit(Target->transform().Position() - camera.Position());
    camera.SetPosition(camera.Position() + towards * (axis * SrollSpeed));
}

}  // namespace LMPhysics
