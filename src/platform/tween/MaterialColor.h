#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace tween {

// The colour of the material of an object's renderer. The host draws
// nothing and has no renderers, so colour tweens act on this component,
// which stands where the renderer's material would be.
class MaterialColor : public host::Component {
public:
    glm::vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
};

}  // namespace tween
