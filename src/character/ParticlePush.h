#pragma once
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace LMPhysics::particlepush {

// The push rules the colliders share. A particle exactly on a centre or on
// an axis has no direction to be pushed along and stays where it is.

// Out of the sphere (c, r) to its surface when inside it.
inline void OutOfSphere(glm::vec3& p, const glm::vec3& c, float r) {
    glm::vec3 d = p - c;
    float len2 = glm::dot(d, d);
    if (len2 > 0.0f && len2 < r * r) p = c + d * (r / std::sqrt(len2));
}

// Into the sphere (c, r) to its surface when outside it.
inline void IntoSphere(glm::vec3& p, const glm::vec3& c, float r) {
    glm::vec3 d = p - c;
    float len2 = glm::dot(d, d);
    if (len2 > r * r) p = c + d * (r / std::sqrt(len2));
}

// Moves p along its offset d from an axis so that the offset becomes r long.
inline void ToDistance(glm::vec3& p, const glm::vec3& d, float len2, float r) {
    float len = std::sqrt(len2);
    p += d * ((r - len) / len);
}

// Where p lies along the segment c0-c1: t = dot(p - c0, c1 - c0) against the
// squared length l, and the offset of p from the axis when it lies between.
struct SegmentPlace {
    float t;
    float l;
    glm::vec3 offset;
};

inline SegmentPlace PlaceOnSegment(const glm::vec3& p, const glm::vec3& c0, const glm::vec3& c1) {
    glm::vec3 dir = c1 - c0;
    glm::vec3 d = p - c0;
    float t = glm::dot(d, dir);
    float l = glm::dot(dir, dir);
    glm::vec3 offset = l > 0.0f ? d - dir * (t / l) : d;
    return {t, l, offset};
}

// Out of (outside) or into (inside) the capsule c0-c1 of radius r.
inline void Capsule(glm::vec3& p, const glm::vec3& c0, const glm::vec3& c1, float r, bool inside) {
    SegmentPlace at = PlaceOnSegment(p, c0, c1);
    if (at.t <= 0.0f) {
        inside ? IntoSphere(p, c0, r) : OutOfSphere(p, c0, r);
    } else if (at.t >= at.l) {
        inside ? IntoSphere(p, c1, r) : OutOfSphere(p, c1, r);
    } else if (at.l > 0.0f) {
        float len2 = glm::dot(at.offset, at.offset);
        if (inside ? len2 > r * r : (len2 > 0.0f && len2 < r * r)) ToDistance(p, at.offset, len2, r);
    }
}

}  // namespace LMPhysics::particlepush
