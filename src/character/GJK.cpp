/*
 * Decides whether two convex shapes overlap by growing a simplex inside their Minkowski difference
 * a - b until it encloses the origin, or until a support point fails to pass the origin.
 * GJKIntersect owns the vertex array; each step appends the point from SUPPORT, and UpdateSimplex
 * picks the line, triangle or tetrahedron case by count. The cases depend on two conventions: the
 * newest vertex is last, and a kept triangle is wound so that its normal is the next search
 * direction.
 */
#include "character/GJK.h"

#include <utility>

#include <glm/geometric.hpp>

namespace LMPhysics {

namespace {

float LengthSq(const glm::vec3& v) {
    return glm::dot(v, v);
}

// From an edge e through the point p towards the origin.
glm::vec3 TowardsOrigin(const glm::vec3& e, const glm::vec3& p) {
    // The result is perpendicular to e and scaled by its squared length: e = (1,0,0), p = (0,2,0)
    // gives (0,-2,0).
    return glm::cross(e, glm::cross(e, p));
}

glm::vec3 UpdateLine(glm::vec3* s, int& n) {
    glm::vec3 d01 = s[1] - s[0];
    glm::vec3 dir = TowardsOrigin(d01, s[1]);
    if (LengthSq(dir) > 1e-7f) return dir;
    n = 0;
    return glm::vec3(0.0f);
}

glm::vec3 UpdateTriangle(glm::vec3* s, int& n) {
    glm::vec3 d02 = s[2] - s[0];
    glm::vec3 d12 = s[2] - s[1];
    glm::vec3 N = glm::cross(d02, d12);
    // The edge s[0]-s[1] needs no test, as the newest vertex was searched for from it towards the
    // origin.
    if (glm::dot(s[1], glm::cross(d12, N)) < 0.0f) {
        glm::vec3 old1 = s[1];
        s[0] = s[1];
        s[1] = s[2];
        n = 2;
        return TowardsOrigin(d12, old1);
    }
    if (glm::dot(s[0], glm::cross(N, d02)) < 0.0f) {
        s[1] = s[2];
        n = 2;
        return TowardsOrigin(d02, s[0]);
    }
    float t = glm::dot(N, s[2]);
    if (t * t > 1e-6f * LengthSq(N)) {
        // N must face the origin. When it does not, swapping the two older vertices reverses the
        // winding, so UpdateTetrahedron gets outward face normals from its cross products.
        if (t <= 0.0f) return N;
        std::swap(s[0], s[1]);
        return -N;
    }
    n = 0;
    return glm::vec3(0.0f);
}

glm::vec3 UpdateTetrahedron(glm::vec3* s, int& n) {
    glm::vec3 d01 = s[1] - s[0];
    glm::vec3 d02 = s[2] - s[0];
    glm::vec3 d03 = s[3] - s[0];
    glm::vec3 d12 = s[2] - s[1];
    glm::vec3 d13 = s[3] - s[1];
    glm::vec3 d23 = s[3] - s[2];
    glm::vec3 N013 = glm::cross(d01, d03);
    glm::vec3 N023 = glm::cross(d03, d02);
    glm::vec3 N123 = glm::cross(d12, d13);
    float e03a = glm::dot(glm::cross(N013, d03), s[3]);
    float e03b = glm::dot(glm::cross(d03, N023), s[3]);
    float e13a = glm::dot(glm::cross(d13, N013), s[3]);
    float e13b = glm::dot(glm::cross(N123, d13), s[3]);
    float e23a = glm::dot(glm::cross(N023, d23), s[3]);
    float e23b = glm::dot(glm::cross(d23, N123), s[3]);
    if (e03a <= 0.0f && e03b <= 0.0f) {
        s[1] = s[3];
        n = 2;
        return TowardsOrigin(d03, s[3]);
    }
    if (e13a <= 0.0f && e13b <= 0.0f) {
        s[0] = s[1];
        s[1] = s[3];
        n = 2;
        return TowardsOrigin(d13, s[3]);
    }
    if (e23a <= 0.0f && e23b <= 0.0f) {
        s[0] = s[2];
        s[1] = s[3];
        n = 2;
        return TowardsOrigin(d23, s[3]);
    }
    // A face wins when the origin is in front of it and inside both edges that meet at s[3]. The
    // vertices are stored in an order whose normal equals the returned one.
    if (glm::dot(s[3], N013) < 0.0f && e13a >= 0.0f && e03a >= 0.0f) {
        s[2] = s[3];
        n = 3;
        return N013;
    }
    if (glm::dot(s[3], N023) < 0.0f && e23a >= 0.0f && e03b >= 0.0f) {
        glm::vec3 s0 = s[0];
        s[0] = s[2];
        s[1] = s0;
        s[2] = s[3];
        n = 3;
        return N023;
    }
    if (glm::dot(s[3], N123) < 0.0f && e13b >= 0.0f && e23b >= 0.0f) {
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        n = 3;
        return N123;
    }
    n = 0;
    return glm::vec3(0.0f);
}

}  // namespace

glm::vec3 GJK::SUPPORT(const GJKInterface& a, const GJKInterface& b, const glm::vec3& dir, float& minS,
                       float& maxS) {
    return a.ExtremePoint(dir, maxS) - b.ExtremePoint(-dir, minS);
}

glm::vec3 GJK::UpdateSimplex(glm::vec3* s, int& n) {
    switch (n) {
        case 2:
            return UpdateLine(s, n);
        case 3:
            return UpdateTriangle(s, n);
        case 4:
            return UpdateTetrahedron(s, n);
        default:
            return glm::vec3(0.0f);
    }
}

bool GJK::GJKIntersect(const GJKInterface& a, const GJKInterface& b) {
    glm::vec3 s[4];
    s[0] = a.AnyPointFast() - b.AnyPointFast();
    if (LengthSq(s[0]) < 1e-7f) return true;
    glm::vec3 d = -s[0];
    int n = 1;
    for (int step = 0; step < kMaxSteps; ++step) {
        float minS = 0.0f;
        float maxS = 0.0f;
        glm::vec3 p = SUPPORT(a, b, d, minS, maxS);
        // The sum is dot(d, p). With a spanning 0 to 1 and b 3 to 4 along d, it is 1 - 3 = -2, so
        // no point of a - b reaches the origin. Only the sign matters, so d needs no normalising.
        if (minS + maxS < 0.0f) return false;
        // UpdateSimplex leaves at most three vertices, so this index stays within s[4].
        s[n] = p;
        ++n;
        d = UpdateSimplex(s, n);
        if (n == 0) return true;
    }
    return false;
}

}  // namespace LMPhysics
