#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/gesture/GestureEvent.h"
#include "platform/host/SceneObject.h"

namespace gesture {

// What the recognizer knows of one event, handed to every subscriber of it.
// Positions are screen pixels, y upwards.
struct Gesture {
    GestureEvent type = GestureEvent::Ready;
    glm::vec2 position{0.0f};
    glm::vec2 startPosition{0.0f};
    // Movement since the previous event of this gesture.
    glm::vec2 deltaPosition{0.0f};
    int touchCount = 0;
    // The finger the event is about (the first one for two-finger events).
    int fingerIndex = -1;
    // Seconds since the gesture's first touch.
    float actionTime = 0;
    std::shared_ptr<host::SceneObject> pickedObject;
    bool isOverGui = false;
    // Change of the finger distance (pinch) and of their angle in degrees
    // (twist) since the previous event.
    float deltaPinch = 0;
    float twistAngle = 0;
    glm::vec2 swipeVector{0.0f};
    float swipeLength = 0;
};

}  // namespace gesture
