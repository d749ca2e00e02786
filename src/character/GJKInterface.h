#pragma once
#include <glm/vec3.hpp>

namespace LMPhysics {

// What a convex query needs of a shape: some point of it, and its point
// farthest along a direction. `lenth` receives dot(dir, point).
class GJKInterface {
public:
    virtual ~GJKInterface() = default;
    virtual glm::vec3 AnyPointFast() const = 0;
    virtual glm::vec3 ExtremePoint(const glm::vec3& dir, float& lenth) const = 0;
};

}  // namespace LMPhysics
