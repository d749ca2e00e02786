/*
 * Turns a two-finger pinch into an equal x and y scale of the component's object. It compares the
 * distance between the fingers with that of the last frame it recorded.
 */
#include "story/GestureScaler.h"

#include <algorithm>

#include "platform/host/Host.h"

namespace Lumara {

void GestureScaler::OnUpdate() {
    const auto& input = host::Host::Current().Input();
    if (input.TouchCount() != 2) return;
    const auto& first = input.GetTouch(0);
    const auto& second = input.GetTouch(1);
    if (first.phase != host::TouchPhase::Moved && second.phase != host::TouchPhase::Moved) return;
    if (!mFirstTouch) {
        const float now = glm::distance(first.position, second.position);
        const float before = glm::distance(mOldPosition1, mOldPosition2);
        // Equal distances shrink too.
        mScale += now > before ? mScaleChangeSpeed : -mScaleChangeSpeed;
        // A widening pinch at 1.95 would give 2.05 with the default step, and is held at 2.
        mScale = std::clamp(mScale, 1.0f, 2.0f);
        // The z scale of 0 is what the scenes were made with.
        transform().localScale = glm::vec3(mScale, mScale, 0.0f);
    }
    mOldPosition1 = first.position;
    mOldPosition2 = second.position;
    mFirstTouch = false;
}

}  // namespace Lumara
