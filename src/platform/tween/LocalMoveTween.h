/*
 * Supplies the two ways a PropertyTween reads and writes a scene object's local position, plain or
 * rounded, and names a tween type for each.
 */
#pragma once
#include <cmath>

#include <glm/glm.hpp>

#include "platform/host/SceneObject.h"
#include "platform/tween/PropertyTween.h"

namespace tween {

struct LocalPositionAccess {
    static glm::vec3 Get(const host::SceneObject& object) { return object.transform().localPosition; }
    static void Set(host::SceneObject& object, const glm::vec3& value) {
        object.transform().localPosition = value;
    }
};

// Every step lands on whole units.
struct SnappedLocalPositionAccess : LocalPositionAccess {
    // Hides the base Set by name. Get is inherited, so the start value is not rounded. Halves go
    // away from zero: 2.5 lands on 3, -2.5 on -3.
    static void Set(host::SceneObject& object, const glm::vec3& value) {
        object.transform().localPosition =
            glm::vec3(std::round(value.x), std::round(value.y), std::round(value.z));
    }
};

// Moves an object's local position to a target.
using LocalMoveTween = PropertyTween<host::SceneObject, glm::vec3, LocalPositionAccess>;
using SnappedLocalMoveTween = PropertyTween<host::SceneObject, glm::vec3, SnappedLocalPositionAccess>;

}  // namespace tween
