#pragma once
#include <glm/glm.hpp>

#include "platform/tween/MaterialColor.h"
#include "platform/tween/PropertyTween.h"

namespace tween {

struct MaterialColorAccess {
    static glm::vec4 Get(const MaterialColor& material) { return material.color; }
    static void Set(MaterialColor& material, const glm::vec4& value) { material.color = value; }
};

// Moves a material colour to a target colour.
using ColorTween = PropertyTween<MaterialColor, glm::vec4, MaterialColorAccess>;

}  // namespace tween
