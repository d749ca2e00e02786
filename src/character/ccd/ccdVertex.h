#pragma once

// A point as it crosses to the native separation functions: three packed
// 32-bit floats.
struct ccdVertex {
    float x;
    float y;
    float z;
};
static_assert(sizeof(ccdVertex) == 12, "ccdVertex is three packed floats");
