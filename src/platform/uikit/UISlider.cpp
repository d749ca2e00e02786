/*
 * Turns presses and drags into slider values. Touches on the slider's own object arrive through
 * OnUIEvent, those on a separate thumb through the handlers added in OnStart. Both paths end in
 * FollowTouch, which projects the current touch onto the foreground's plane and sets the value
 * from that point.
 */
#include "platform/uikit/UISlider.h"

#include <cmath>

#include "platform/graphics/Camera.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"

namespace uikit {

void UISlider::FollowTouch() {
    auto* touch = UIEventCamera::currentTouch();
    auto* camera = UIEventCamera::currentCamera();
    auto object = foreground.lock();
    if (!touch || !camera || !object) return;
    const host::Ray ray = camera->ScreenPointToRay({touch->pos, 0});
    // Where the ray meets the foreground's plane.
    const glm::vec3 normal = object->transform().TransformDirection({0, 0, 1});
    const float facing = glm::dot(ray.direction, normal);
    // A ray almost parallel to the plane has no usable meeting point, and dividing by so small a
    // number would blow t up, so the value stays.
    if (std::abs(facing) < 1e-6f) return;
    const float t = glm::dot(object->transform().Position() - ray.origin, normal) / facing;
    SetValue(ValueAt(ray.origin + ray.direction * t));
}

void UISlider::OnUIEvent(std::string_view name, const UIEventValue& value) {
    const bool* flag = std::get_if<bool>(&value);
    if ((name == "OnPress" && flag && *flag) || name == "OnDrag") FollowTouch();
}

void UISlider::OnStart() {
    UIProgressBar::OnStart();
    auto t = thumb.lock();
    // A thumb on the slider's own object is already served by OnUIEvent; listeners there would
    // handle each event twice.
    if (!t || t.get() == Object()) return;
    std::weak_ptr<UISlider> self = std::static_pointer_cast<UISlider>(shared_from_this());
    auto listener = UIEventListener::Get(*t);
    listener->onPress.Add([self](host::SceneObject*, bool pressed) {
        if (auto slider = self.lock(); slider && pressed) slider->FollowTouch();
    });
    listener->onDrag.Add([self](host::SceneObject*, glm::vec2) {
        if (auto slider = self.lock()) slider->FollowTouch();
    });
}

}  // namespace uikit
