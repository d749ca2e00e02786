#pragma once
#include <ccd/ccd.h>

#include <cstdint>

#include <glm/vec3.hpp>

#include "character/ConeCapsule.h"
#include "character/Triangle.h"
#include "character/ccd/CcdSeparation.h"
#include "character/ccd/ccdVertex.h"

namespace LMPhysics {

using ::ccdVertex;

// Separation vectors of a cone capsule against a triangle or a segment: by
// how much the triangle or segment must move to leave the cone capsule. Result
// code 0 means they intersect; any other value means they do not and the
// vector is zero. Main thread only: every call reuses the static vertices and
// the cached shapes.
class ccdSeparateInvoke {
public:
    using TriangleFn = int32_t (*)(const ccdVertex*, float, const ccdVertex*, float, const ccdVertex*,
                                   const ccdVertex*, const ccdVertex*, float*, float*, float*, int32_t);
    using LineSegmentFn = int32_t (*)(const ccdVertex*, float, const ccdVertex*, float, const ccdVertex*,
                                      const ccdVertex*, ccdVertex*, int32_t);

    static ccdSeparateInvoke& Instance();

    // Through libccd's penetration query (50 iterations whatever is asked),
    // or the native function when the scripts' switch is on.
    static glm::vec3 GetConecapTriSepVector(const glm::vec3& bottom, float bottomRadius, const glm::vec3& top,
                                            float topRadius, const glm::vec3& p0, const glm::vec3& p1,
                                            const glm::vec3& p2, int& bIntersect, int maxIterations);
    // The native triangle function; a vector with a NaN component becomes zero.
    static glm::vec3 GetConecapTriSepVectorOld(const glm::vec3& bottom, float bottomRadius,
                                               const glm::vec3& top, float topRadius, const glm::vec3& p0,
                                               const glm::vec3& p1, const glm::vec3& p2, int& bIntersect,
                                               int maxIterations);
    // The native segment function; a vector with a NaN component becomes zero.
    glm::vec3 GetConecapLineSegSepVector(const glm::vec3& bottom, float bottomRadius, const glm::vec3& top,
                                         float topRadius, const glm::vec3& p0, const glm::vec3& p1,
                                         int& bIntersect, int maxIterations);
    // The native segment function's vector as it comes.
    static glm::vec3 GetConecapLineSegmentSepVector(const glm::vec3& bottom, float bottomRadius,
                                                    const glm::vec3& top, float topRadius,
                                                    const glm::vec3& p0, const glm::vec3& p1, int& bIntersect,
                                                    int maxIterations);
    // Sphere contacts are not separated: always no contact.
    glm::vec3 GetTriSphereSepVector(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2,
                                    const glm::vec3& center, float radius, int& intersectRet,
                                    int maxIterations);

    static ccdVertex GetCcdVertex(const glm::vec3& v) { return {v.x, v.y, v.z}; }
    static void CopyToCcdVertex(ccdVertex& ret, const glm::vec3& v) { ret = {v.x, v.y, v.z}; }

    static inline ccdVertex t0Vertex{};
    static inline ccdVertex t1Vertex{};
    static inline ccdVertex p0Vertex{};
    static inline ccdVertex p1Vertex{};
    static inline ccdVertex p2Vertex{};
    static inline ccdVertex dir{};
    static inline ccdVertex sepVecVertex{};

    struct Cache {
        ConeCapsule conecap;
        Triangle tri;
        ccd_t ccdParam;
    };
    static Cache& GetCache();

    // The native functions, replaceable so a test can see what they are given.
    // libccd's view of a support shape (a GJKInterface): support points in
    // doubles, and the first search direction between two shapes.
    static void SupportOf(const void* obj, const ccd_vec3_t* d, ccd_vec3_t* out);
    static void FirstDirOf(const void* a, const void* b, ccd_vec3_t* d);

    static inline TriangleFn sepConeCapTriangle = &ccdGJKSepConeCapTriangle;
    static inline LineSegmentFn sepConeCapLineSegment = &ccdGJKSepConeCapLineSegment;

private:
    ccdSeparateInvoke() = default;
};

}  // namespace LMPhysics
