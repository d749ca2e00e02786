/*
 * Computes how far a segment or triangle must move to leave a cone capsule, using libccd's
 * penetration query. Each shape becomes a `Hull` of up to three spheres, so one support function
 * serves them all. The exported functions check and convert the segment or triangle points, and
 * `Separate` checks the capsule, runs the query and turns depth and direction into a vector.
 * Nothing is kept between calls apart from the shared tolerance setting.
 */
#include "character/ccd/CcdSeparation.h"

#include <ccd/ccd.h>
#include <ccd/vec3.h>

#include <cmath>

#include "character/ccd/CcdSepSettings.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec ToVec(const ccdVertex& v) {
    return {v.x, v.y, v.z};
}
double Dot(const Vec& a, const ccd_vec3_t* d) {
    return a.x * ccdVec3X(d) + a.y * ccdVec3Y(d) + a.z * ccdVec3Z(d);
}
void Store(ccd_vec3_t* out, const Vec& v) {
    ccdVec3Set(out, v.x, v.y, v.z);
}

// Up to three points with one radius each: the convex hull of their spheres
// covers the cone capsule (two points with radii) and the segment and
// triangle (radius zero).
struct Hull {
    Vec p[3];
    double r[3];
    int n;
};

void HullSupport(const void* obj, const ccd_vec3_t* dir, ccd_vec3_t* out) {
    const Hull& h = *static_cast<const Hull*>(obj);
    double len = std::sqrt(ccdVec3Len2(dir));
    // The negated test also catches a NaN length, which `len <= 0.0` would let through.
    if (!(len > 0.0)) {
        // Every point is extreme along no direction.
        Store(out, h.p[0]);
        return;
    }
    int best = 0;
    double bestDot = 0.0;
    for (int i = 0; i < h.n; ++i) {
        // A sphere reaches its centre's projection plus its radius. Along (2, 0, 0), a centre at x
        // = 1 with radius 0.5 reaches 1.5, but one at x = 0 with radius 2 reaches 2 and wins.
        double d = Dot(h.p[i], dir) / len + h.r[i];
        if (i == 0 || d > bestDot) {
            bestDot = d;
            best = i;
        }
    }
    // `dir` is not normalised, so dividing by its length here makes the offset exactly one radius
    // long: radius 2 and length 2 give a factor of 1 and an offset of (2, 0, 0).
    double s = h.r[best] / len;
    ccdVec3Set(out, h.p[best].x + ccdVec3X(dir) * s, h.p[best].y + ccdVec3Y(dir) * s,
               h.p[best].z + ccdVec3Z(dir) * s);
}

void HullFirstDir(const void* a, const void* b, ccd_vec3_t* dir) {
    const Hull& h1 = *static_cast<const Hull*>(a);
    const Hull& h2 = *static_cast<const Hull*>(b);
    // This is zero when both first points coincide; `HullSupport` has a branch for that direction.
    ccdVec3Set(dir, h1.p[0].x - h2.p[0].x, h1.p[0].y - h2.p[0].y, h1.p[0].z - h2.p[0].z);
}

bool Finite(const ccdVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Runs the penetration query of `other` into the cone capsule; answers the
// result code and writes the separation (zero unless intersecting).
int32_t Separate(const ccdVertex& bottom, float bottomRadius, const ccdVertex& top, float topRadius,
                 const Hull& other, int32_t maxIterations, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!Finite(bottom) || !Finite(top) || !std::isfinite(bottomRadius) || !std::isfinite(topRadius))
        return -1;
    // The third slot is only filler; the count of 2 keeps the support loop away from it.
    Hull cone{{ToVec(bottom), ToVec(top), {}}, {bottomRadius, topRadius, 0.0}, 2};
    ccd_t ccd;
    CCD_INIT(&ccd);
    ccd.support1 = HullSupport;
    ccd.support2 = HullSupport;
    ccd.first_dir = HullFirstDir;
    // Converting a negative count to unsigned would give a huge limit, so it is clamped to 0
    // first.
    ccd.max_iterations = maxIterations > 0 ? static_cast<unsigned long>(maxIterations) : 0ul;
    ccd.epa_tolerance = ccd.mpr_tolerance = ccd.dist_tolerance = LMPhysics::CcdSepSettings::tolerance;
    ccd_real_t depth = 0;
    ccd_vec3_t dir, pos;
    ccdVec3Set(&dir, 0, 0, 0);
    // The capsule goes first because libccd reports the translation of the second shape; swapping
    // them would reverse the vector.
    int result = ccdGJKPenetration(&cone, &other, &ccd, &depth, &dir, &pos);
    if (result != 0) return result;
    double len = std::sqrt(ccdVec3Len2(&dir));
    double v[3] = {0, 0, 0};
    // A direction this short is not divided by; the vector stays zero while the result still
    // reports an intersection.
    if (len > 1e-5)
        for (int i = 0; i < 3; ++i) v[i] = depth * dir.v[i] / len;
    if (!std::isfinite(depth) || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        return -1;
    for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(v[i]);
    return 0;
}

}  // namespace

extern "C" {

int32_t ccdGJKSepConeCapLineSegment(const ccdVertex* bottom, float bottomRadius, const ccdVertex* top,
                                    float topRadius, const ccdVertex* p0, const ccdVertex* p1, ccdVertex* Sep,
                                    int32_t maxIterations) {
    float out[3] = {0, 0, 0};
    int32_t result = -1;
    // `Separate` checks only the capsule's values, so the segment's points have to be checked
    // before they go into the hull.
    if (Finite(*p0) && Finite(*p1)) {
        Hull seg{{ToVec(*p0), ToVec(*p1), {}}, {0, 0, 0}, 2};
        result = Separate(*bottom, bottomRadius, *top, topRadius, seg, maxIterations, out);
    }
    *Sep = {out[0], out[1], out[2]};
    return result;
}

int32_t ccdGJKSepConeCapTriangle(const ccdVertex* bottom, float bottomRadius, const ccdVertex* top,
                                 float topRadius, const ccdVertex* p0, const ccdVertex* p1,
                                 const ccdVertex* p2, float* sepx, float* sepy, float* sepz,
                                 int32_t maxIterations) {
    float out[3] = {0, 0, 0};
    int32_t result = -1;
    // With zero radii the hull is the flat triangle itself. On a non-finite corner the query is
    // skipped, and the outputs receive zeros with the code -1.
    if (Finite(*p0) && Finite(*p1) && Finite(*p2)) {
        Hull tri{{ToVec(*p0), ToVec(*p1), ToVec(*p2)}, {0, 0, 0}, 3};
        result = Separate(*bottom, bottomRadius, *top, topRadius, tri, maxIterations, out);
    }
    *sepx = out[0];
    *sepy = out[1];
    *sepz = out[2];
    return result;
}
}
