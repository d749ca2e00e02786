#pragma once
#include <cstdint>

#include "character/ccd/ccdVertex.h"

// Separation of a cone capsule (two sphere centres with their radii) from a
// segment or a triangle, over libccd's GJK and EPA. Both answer 0 when the
// shapes intersect and fill the translation that takes the segment or
// triangle out of the cone capsule; -1 and the zero vector otherwise, also
// for a point or radius that is not finite.
extern "C" {
int32_t ccdGJKSepConeCapLineSegment(const ccdVertex* bottom, float bottomRadius, const ccdVertex* top,
                                    float topRadius, const ccdVertex* p0, const ccdVertex* p1, ccdVertex* Sep,
                                    int32_t maxIterations);
int32_t ccdGJKSepConeCapTriangle(const ccdVertex* bottom, float bottomRadius, const ccdVertex* top,
                                 float topRadius, const ccdVertex* p0, const ccdVertex* p1,
                                 const ccdVertex* p2, float* sepx, float* sepy, float* sepz,
                                 int32_t maxIterations);
}
