#pragma once
// Checks on the rig's vectors shared by the chain and cloth tests.
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

namespace charactertest {

inline void ExpectVec(const glm::vec3& expected, const glm::vec3& actual, float tolerance,
                      const std::string& what = {}) {
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

inline bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace charactertest
