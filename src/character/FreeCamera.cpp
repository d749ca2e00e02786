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

namespace {

// Marks the button down with the pointer position on the frame it goes down
// and clears both on the frame it goes up; true on the other frames while it
// is held and marked.
bool TrackButton(const host::Input& input, int button, bool& marked, float& x, float& y) {
    const glm::vec3 pointer = input.MousePosition();
    if (input.GetMouseButtonDown(button)) {
        if (!marked) {
            marked = true;
            x = pointer.x;
            y = pointer.y;
        }
        return false;
    }
    if (input.GetMouseButtonUp(button)) {
        if (marked) {
            marked = false;
            x = 0;
            y = 0;
        }
        return false;
    }
    return marked && input.GetMouseButton(button);
}

}  // namespace

void FreeCamera::LeftButton() {
    const auto& input = host::Host::Current().Input();
    if (!TrackButton(input, 0, m_bMouseLeftKeyDown, m_fLastMousePosX, m_fLastMousePosY)) return;
    const glm::vec3 pointer = input.MousePosition();
    if (Target && !Target->IsDestroyed())
        Target->transform().Rotate(kUpDirection, (pointer.x - m_fLastMousePosX) * rotateSpeed);
    m_fLastMousePosX = pointer.x;
    m_fLastMousePosY = pointer.y;
}

void FreeCamera::RightButton() {
    // Tracked only: the right button moves nothing.
    TrackButton(host::Host::Current().Input(), 1, m_bMouseRightKeyDown, m_fLastLeftMousePosX,
                m_fLastLeftMousePosY);
}

void FreeCamera::Wheel() {
    const float axis = host::Host::Current().Input().GetAxis(host::Input::kScrollAxis);
    if (axis == 0 || !Target || Target->IsDestroyed()) return;
    auto& camera = transform();
    const glm::vec3 towards = unit(Target->transform().Position() - camera.Position());
    camera.SetPosition(camera.Position() + towards * (axis * SrollSpeed));
}

}  // namespace LMPhysics
