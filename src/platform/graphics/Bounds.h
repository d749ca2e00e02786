#pragma once
#include <glm/glm.hpp>

namespace host {

// An axis-aligned box by centre and half size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    glm::vec3 Min() const { return center - extents; }
    glm::vec3 Max() const { return center + extents; }
    glm::vec3 Size() const { return extents * 2.0f; }
    static Bounds FromMinMax(const glm::vec3& min, const glm::vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    // The box holding this one turned and moved by `m`.
    Bounds Transformed(const glm::mat4& m) const {
        glm::vec3 c = glm::vec3(m * glm::vec4(center, 1.0f));
        glm::vec3 e{0.0f};
        for (int axis = 0; axis < 3; ++axis) e += glm::abs(glm::vec3(m[axis])) * extents[axis];
        return {c, e};
    }
    bool operator==(const Bounds& other) const = default;
};

}  // namespace host
