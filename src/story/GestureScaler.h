#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace Lumara {

// Scales its own object with a two-finger pinch, between 1 and 2, one fixed
// step per frame in the pinch's direction: the pinch's speed does not matter.
class GestureScaler : public host::Component {
public:
    // The two finger positions of the last frame that was taken into account.
    glm::vec2 mOldPosition1{0.0f};
    glm::vec2 mOldPosition2{0.0f};
    // No positions recorded yet: the first two-finger move only records them.
    bool mFirstTouch = true;
    float mScaleChangeSpeed = 0.1f;
    float mScale = 1.0f;

    void OnUpdate() override;
};

}  // namespace Lumara
