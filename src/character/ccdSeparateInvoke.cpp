/*
 * Finds the vector that moves a triangle or segment out of a cone capsule. Triangles normally go
 * through libccd here, with the cached shapes answering support queries through callbacks; a
 * switch sends them to a replaceable native function instead, which is the only route for
 * segments. Most paths write their inputs into shared static vertices or the shared cache before
 * the query, so calls must not overlap. Callers should read `bIntersect` along with the vector,
 * since a zero vector alone does not tell a miss from a contact.
 */
#include "character/ccdSeparateInvoke.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "character/RigVector.h"
#include "character/ccd/CcdSepSettings.h"
#include "character/ccdInvokeSettings.h"

namespace LMPhysics {

namespace {

constexpr unsigned long kPenetrationIterations = 50;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool HasNaN(float x, float y, float z) {
    return std::isnan(x) || std::isnan(y) || std::isnan(z);
}

// libccd asks in doubles; the shapes answer in floats. The direction is
// normalised first (every support point is the same along any positive
// multiple) so a tiny direction does not vanish in float, and a zero one
// answers any point: every point is extreme along it, and the shapes' own
// support would divide by zero.
void Support(const GJKInterface& shape, const ccd_vec3_t* d, ccd_vec3_t* out) {
    double len = std::sqrt(ccdVec3Len2(d));
    glm::vec3 p;
    // The negated comparison also sends a NaN length to the fallback point.
    if (!(len > 0.0) || !std::isfinite(len)) {
        p = shape.AnyPointFast();
    } else {
        // The division happens in double, before narrowing: (3e-50, 0, 4e-50) would become zero as
        // floats, but divided by its length 5e-50 it gives (0.6, 0, 0.8).
        glm::vec3 dir(static_cast<float>(ccdVec3X(d) / len), static_cast<float>(ccdVec3Y(d) / len),
                      static_cast<float>(ccdVec3Z(d) / len));
        float lenth = 0.0f;
        p = shape.ExtremePoint(dir, lenth);
    }
    ccdVec3Set(out, p.x, p.y, p.z);
}

}  // namespace

void ccdSeparateInvoke::SupportOf(const void* obj, const ccd_vec3_t* d, ccd_vec3_t* out) {
    // `obj` must have been a `GJKInterface` pointer when it became `void*`; the cast back adjusts
    // nothing for a derived type.
    Support(*static_cast<const GJKInterface*>(obj), d, out);
}

void ccdSeparateInvoke::FirstDirOf(const void* a, const void* b, ccd_vec3_t* d) {
    // Any point of each shape will do for a starting direction. Coinciding points give zero, which
    // `Support` answers without dividing.
    glm::vec3 v = static_cast<const GJKInterface*>(a)->AnyPointFast() -
                  static_cast<const GJKInterface*>(b)->AnyPointFast();
    ccdVec3Set(d, v.x, v.y, v.z);
}

ccdSeparateInvoke& ccdSeparateInvoke::Instance() {
    // The object holds no data of its own, since the vertices and function pointers are static; it
    // exists for callers of the non-static methods.
    static ccdSeparateInvoke inst;
    return inst;
}

ccdSeparateInvoke::Cache& ccdSeparateInvoke::GetCache() {
    // Built on first use and then reused, so its shapes hold the inputs of the latest libccd
    // triangle query.
    static Cache cache;
    return cache;
}

glm::vec3 ccdSeparateInvoke::GetConecapTriSepVector(const glm::vec3& bottom, float bottomRadius,
                                                    const glm::vec3& top, float topRadius,
                                                    const glm::vec3& p0, const glm::vec3& p1,
                                                    const glm::vec3& p2, int& bIntersect, int maxIterations) {
    // Tested on each call, so the switch takes effect at once. `maxIterations` matters only on
    // this branch.
    if (ccdInvokeSettings::bUseCplusCode)
        return GetConecapTriSepVectorOld(bottom, bottomRadius, top, topRadius, p0, p1, p2, bIntersect,
                                         maxIterations);
    // libccd's query crashes on a non-finite point, so one never reaches it.
    bIntersect = -1;
    // `bIntersect` already holds -1, so a return that does not set it again reports no contact.
    if (!Finite(bottom) || !Finite(top) || !Finite(p0) || !Finite(p1) || !Finite(p2) ||
        !std::isfinite(bottomRadius) || !std::isfinite(topRadius))
        return glm::vec3(0.0f);
    Cache& cache = GetCache();
    cache.conecap.Init(bottom, bottomRadius, top, topRadius);
    cache.tri.Init(p0, p1, p2);
    ccd_t& ccd = cache.ccdParam;
    // This resets the whole struct to libccd's defaults, so it has to come before the assignments
    // below; the struct is cached and would otherwise carry old settings.
    CCD_INIT(&ccd);
    ccd.support1 = SupportOf;
    ccd.support2 = SupportOf;
    ccd.first_dir = FirstDirOf;
    ccd.max_iterations = kPenetrationIterations;
    ccd.epa_tolerance = ccd.mpr_tolerance = ccd.dist_tolerance = CcdSepSettings::tolerance;
    // The conversion to the base pointer must happen before libccd takes the shapes as `void*`,
    // because `SupportOf` and `FirstDirOf` cast straight back to `GJKInterface`. Passing
    // `&cache.conecap` directly would rely on the base sitting at the start of the object.
    const GJKInterface* first = &cache.conecap;
    const GJKInterface* second = &cache.tri;
    ccd_real_t depth = 0;
    ccd_vec3_t direction, pos;
    ccdVec3Set(&direction, 0, 0, 0);
    // The triangle is the second shape, the one libccd's direction moves, so the answer can be
    // added to its corners as it is.
    int result = ccdGJKPenetration(first, second, &ccd, &depth, &direction, &pos);
    if (result != 0) {
        // libccd's own nonzero code is passed on, so callers should test for 0 and not for one
        // particular failure value.
        bIntersect = result;
        return glm::vec3(0.0f);
    }
    glm::vec3 answer = static_cast<float>(depth) * unit(glm::vec3(static_cast<float>(ccdVec3X(&direction)),
                                                                  static_cast<float>(ccdVec3Y(&direction)),
                                                                  static_cast<float>(ccdVec3Z(&direction))));
    // A depth or direction that is not finite would carry a NaN into the
    // cloth and from there into the bones for good.
    if (!std::isfinite(depth) || !Finite(answer)) return glm::vec3(0.0f);
    bIntersect = 0;
    return answer;
}

glm::vec3 ccdSeparateInvoke::GetConecapTriSepVectorOld(const glm::vec3& bottom, float bottomRadius,
                                                       const glm::vec3& top, float topRadius,
                                                       const glm::vec3& p0, const glm::vec3& p1,
                                                       const glm::vec3& p2, int& bIntersect,
                                                       int maxIterations) {
    CopyToCcdVertex(t0Vertex, bottom);
    CopyToCcdVertex(t1Vertex, top);
    CopyToCcdVertex(p0Vertex, p0);
    CopyToCcdVertex(p1Vertex, p1);
    CopyToCcdVertex(p2Vertex, p2);
    CopyToCcdVertex(dir, glm::cross(p1 - p0, p2 - p0));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // Called through the static pointer, so a replacement function receives exactly these shared
    // vertices and the caller's iteration limit.
    bIntersect = sepConeCapTriangle(&t0Vertex, bottomRadius, &t1Vertex, topRadius, &p0Vertex, &p1Vertex,
                                    &p2Vertex, &x, &y, &z, maxIterations);
    // Only the vector is replaced; `bIntersect` keeps the function's code, so 0 can arrive with a
    // zero vector.
    if (HasNaN(x, y, z)) return glm::vec3(0.0f);
    return glm::vec3(x, y, z);
}

glm::vec3 ccdSeparateInvoke::GetConecapLineSegSepVector(const glm::vec3& bottom, float bottomRadius,
                                                        const glm::vec3& top, float topRadius,
                                                        const glm::vec3& p0, const glm::vec3& p1,
                                                        int& bIntersect, int maxIterations) {
    CopyToCcdVertex(t0Vertex, bottom);
    CopyToCcdVertex(t1Vertex, top);
    CopyToCcdVertex(p0Vertex, p0);
    CopyToCcdVertex(p1Vertex, p1);
    bIntersect = sepConeCapLineSegment(&t0Vertex, bottomRadius, &t1Vertex, topRadius, &p0Vertex, &p1Vertex,
                                       &sepVecVertex, maxIterations);
    if (HasNaN(sepVecVertex.x, sepVecVertex.y, sepVecVertex.z)) {
        // The shared vertex is cleared as well as the return value, so the NaN does not linger in
        // a public static.
        sepVecVertex = {0.0f, 0.0f, 0.0f};
        return glm::vec3(0.0f);
    }
    return glm::vec3(sepVecVertex.x, sepVecVertex.y, sepVecVertex.z);
}

glm::vec3 ccdSeparateInvoke::GetConecapLineSegmentSepVector(const glm::vec3& bottom, float bottomRadius,
                                                            const glm::vec3& top, float topRadius,
                                                            const glm::vec3& p0, const glm::vec3& p1,
                                                            int& bIntersect, int maxIterations) {
    // Local vertices leave the shared ones untouched, so `sepVecVertex` still holds the result of
    // the last `GetConecapLineSegSepVector` call.
    ccdVertex t0 = GetCcdVertex(bottom), t1 = GetCcdVertex(top), v0 = GetCcdVertex(p0), v1 = GetCcdVertex(p1);
    ccdVertex sep{};
    bIntersect = sepConeCapLineSegment(&t0, bottomRadius, &t1, topRadius, &v0, &v1, &sep, maxIterations);
    return glm::vec3(sep.x, sep.y, sep.z);
}

glm::vec3 ccdSeparateInvoke::GetTriSphereSepVector(const glm::vec3&, const glm::vec3&, const glm::vec3&,
                                                   const glm::vec3&, float, int& intersectRet, int) {
    // Any nonzero code means no contact, so callers leave the triangle where it is.
    intersectRet = 1;
    return glm::vec3(0.0f);
}

}  // namespace LMPhysics
