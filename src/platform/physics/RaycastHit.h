#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "platform/host/SceneObject.h"

namespace host {

class Collider;

// What a ray met. The texture coordinates come from the mesh of a mesh
// collider, interpolated with the barycentric weights; a box, sphere or
// capsule has no mesh and leaves them at zero and `triangleIndex` at -1.
struct RaycastHit {
    std::shared_ptr<Collider> collider;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0;
    int triangleIndex = -1;
    glm::vec3 barycentricCoordinate{0.0f};
    // First texture coordinate set.
    glm::vec2 textureCoord{0.0f};
    // Second set as stored, and through the lightmap scale-offset of the
    // renderer on the collider's object ((1, 1, 0, 0) when there is none).
    glm::vec2 textureCoord2{0.0f};
    glm::vec2 lightmapCoord{0.0f};

    // The collider's object; null when there is no collider.
    ObjectPtr Object() const;
};

}  // namespace host
