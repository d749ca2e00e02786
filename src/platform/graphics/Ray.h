#pragma once
#include <cmath>

#include <glm/glm.hpp>

namespace host {

// A half-line from `origin` along `direction`. The direction is kept at unit
// length, so a distance along the ray is a distance in world units; one that
// cannot be normalised (zero, or not finite) is kept as given, and whoever
// casts the ray must treat it as no ray at all (see Valid).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(const glm::vec3& from, const glm::vec3& towards) : origin(from), direction(towards) {
        // Scaled by its largest component first, so that neither a tiny nor a
        // huge direction under- or overflows on the way to unit length.
        const float largest =
            glm::max(glm::abs(towards.x), glm::max(glm::abs(towards.y), glm::abs(towards.z)));
        if (std::isfinite(largest) && largest > 0.0f) {
            const glm::vec3 scaled = towards / largest;
            direction = scaled / glm::length(scaled);
        }
    }

    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }

    bool Valid() const {
        const float length = glm::length(direction);
        return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
               std::isfinite(length) && std::abs(length - 1.0f) < 1e-3f;
    }
};

}  // namespace host
