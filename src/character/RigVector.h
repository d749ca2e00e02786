#pragma once
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace LMPhysics {

// The rig normalises a vector only when it is long enough to have a
// direction; anything shorter becomes the zero vector rather than noise.
inline glm::vec3 unit(const glm::vec3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0.0f);
}

}  // namespace LMPhysics
