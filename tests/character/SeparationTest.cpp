// Separation vectors of a cone capsule and a triangle or segment, through
// libccd and through the native functions, and the scripts' switch between
// them.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "character/CharacterBindings.h"
#include "character/ccdInvokeSettings.h"
#include "character/ccdSeparateInvoke.h"
#include "platform/lua/State.h"
#include "support/RigPairs.h"

namespace charactertest {
namespace {

using glm::vec3;
using namespace LMPhysics;

// Fed in as bad coordinates and as bad answers from the replaced native functions.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The tolerance is absolute and applies to each component, so a vector may differ by slightly more
// in length.
void ExpectVec(const vec3& expected, const vec3& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Restores the switch and the native functions whatever a test changed.
class SeparationTest : public ::testing::Test {
protected:
    // These are static members that outlive the fixture. A recorder left in place would answer the
    // queries of the next test.
    void TearDown() override {
        ccdInvokeSettings::bUseCplusCode = false;
        ccdSeparateInvoke::sepConeCapTriangle = &ccdGJKSepConeCapTriangle;
        ccdSeparateInvoke::sepConeCapLineSegment = &ccdGJKSepConeCapLineSegment;
    }
};

// One position of the test triangle and its expected answer. Code 0 means contact and -1 none. The
// vector moves the triangle out: at x = 0.07 with radius 0.1 it needs another 0.03 along x, at
// -0.05 it needs 0.05 the other way, and at 0.2 it is already clear.
struct TriangleCase {
    float x;
    int code;
    vec3 vector;
};
// A vertical triangle in the plane x = const across a straight cone capsule
// of radius 0.1 around the y axis.
const TriangleCase kTriangleCases[] = {
    {0.07f, 0, vec3(0.03f, 0, 0)},
    {-0.05f, 0, vec3(-0.05f, 0, 0)},
    {0.2f, -1, vec3(0, 0, 0)},
};

// The triangle spans y from 0.3 to 0.7, well away from both round ends, so the shortest way out is
// sideways along x. The switch stays as set here until the next query or TearDown.
vec3 Query(float x, int& code, bool native) {
    ccdInvokeSettings::bUseCplusCode = native;
    return ccdSeparateInvoke::GetConecapTriSepVector(vec3(0, 0, 0), 0.1f, vec3(0, 1, 0), 0.1f,
                                                     vec3(x, 0.3f, -0.5f), vec3(x, 0.3f, 0.5f),
                                                     vec3(x, 0.7f, 0), code, 15);
}

TEST_F(SeparationTest, TrianglesAcrossAStraightConeCapsuleOnBothPaths) {
    for (bool native : {false, true}) {
        for (const auto& c : kTriangleCases) {
            SCOPED_TRACE(::testing::Message() << "x " << c.x << (native ? " native" : " libccd"));
            // 99 is none of the expected codes, so a query that failed to write its result would
            // be noticed.
            int code = 99;
            vec3 v = Query(c.x, code, native);
            EXPECT_EQ(c.code, code);
            ExpectVec(c.vector, v, 1e-4f);
        }
    }
}

TEST_F(SeparationTest, ATaperedSideSeparatesAlongItsOutwardNormal) {
    int code = 99;
    vec3 v = ccdSeparateInvoke::GetConecapTriSepVector(vec3(0, 0, 0), 0.2f, vec3(0, 1, 0), 0.1f,
                                                       vec3(0.12f, 0.45f, -0.5f), vec3(0.12f, 0.45f, 0.5f),
                                                       vec3(0.12f, 0.55f, 0), code, 15);
    ASSERT_EQ(0, code);
    // The radius drops by 0.1 over a height of 1, so the side's unit normal has y = 0.1 and x =
    // sqrt(1 - 0.01), about 0.995.
    vec3 n(std::sqrt(0.99f), 0.1f, 0.0f);
    // A plane with this normal touches both end spheres at distance 0.2 from the origin. The lower
    // edge lies at 0.995 * 0.12 + 0.1 * 0.45 = 0.1644, which leaves a depth of 0.0356. The upper
    // vertex is less deep, so the edge decides.
    float depth = 0.2f - glm::dot(n, vec3(0.12f, 0.45f, 0.0f));
    EXPECT_NEAR(0.0356f, depth, 1e-4f);
    EXPECT_NEAR(depth, glm::length(v), 1e-4f);
    ExpectVec(vec3(0.99499f, 0.1f, 0.0f), glm::normalize(v), 1e-4f);
}

TEST_F(SeparationTest, EverySeededContactEndsAndItsVectorSeparates) {
    // A fixed seed makes a failing contact number repeatable.
    rigpairs::Generator gen(77);
    int contacts = 0;
    // The limit on tries ends the loop even if contacts become rare. The count after the loop then
    // fails, so too few contacts cannot pass unnoticed.
    for (int tries = 0; contacts < 3000 && tries < 100000; ++tries) {
        rigpairs::Pair p = gen.Next();
        int code = 99;
        vec3 v = ccdSeparateInvoke::GetConecapTriSepVector(p.bottom, p.bottomRadius, p.top, p.topRadius, p.p0,
                                                           p.p1, p.p2, code, 15);
        if (code != 0) continue;
        ++contacts;
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        // Moving by the vector alone leaves the shapes just touching, where rounding could decide
        // either way. The extra 0.0001 in the same direction makes the second answer clear.
        vec3 out = v + 1e-4f * glm::normalize(v);
        int after = 99;
        ccdSeparateInvoke::GetConecapTriSepVector(p.bottom, p.bottomRadius, p.top, p.topRadius, p.p0 + out,
                                                  p.p1 + out, p.p2 + out, after, 15);
        ASSERT_EQ(-1, after) << "contact " << contacts << " still touches after moving by " << glm::length(v);
    }
    EXPECT_EQ(3000, contacts);
}

// Records what the native functions were given and answers a set vector.
struct NativeRecord {
    int calls = 0;
    int maxIterations = 0;
    float bottomRadius = 0, topRadius = 0;
    ccdVertex p0{};
    ccdVertex answer{};
    int32_t code = 0;
};
// Global because the replaced functions are plain function pointers and have no object to keep
// state in. Each test that uses it resets it first.
NativeRecord g_record;

// Stands in for the native triangle function, so its signature has to match that pointer. The
// answer goes out through three separate floats.
int32_t RecordTriangle(const ccdVertex*, float bottomRadius, const ccdVertex*, float topRadius,
                       const ccdVertex* p0, const ccdVertex*, const ccdVertex*, float* x, float* y, float* z,
                       int32_t maxIterations) {
    ++g_record.calls;
    g_record.maxIterations = maxIterations;
    g_record.bottomRadius = bottomRadius;
    g_record.topRadius = topRadius;
    g_record.p0 = *p0;
    *x = g_record.answer.x;
    *y = g_record.answer.y;
    *z = g_record.answer.z;
    return g_record.code;
}

// The segment function returns its vector through one ccdVertex instead of three floats. Radii are
// not recorded here.
int32_t RecordSegment(const ccdVertex*, float, const ccdVertex*, float, const ccdVertex* p0, const ccdVertex*,
                      ccdVertex* sep, int32_t maxIterations) {
    ++g_record.calls;
    g_record.maxIterations = maxIterations;
    g_record.p0 = *p0;
    *sep = g_record.answer;
    return g_record.code;
}

TEST_F(SeparationTest, TheScriptsSwitchSendsTrianglesToTheNativeFunctionWithTheCallersIterations) {
    luab::State state;
    RegisterCharacterBindings(state);
    g_record = {};
    ccdSeparateInvoke::sepConeCapTriangle = RecordTriangle;

    int code = 99;
    Query(0.07f, code, false);
    // With the switch off the query takes the libccd path, so the installed recorder must not be
    // reached.
    EXPECT_EQ(0, g_record.calls);

    // The script writes the same static flag that the C++ side reads, so the next query already
    // follows it.
    state.DoString("LMPhysics.ccdInvokeSettings.bUseCplusCode = true");
    ASSERT_TRUE(ccdInvokeSettings::bUseCplusCode);
    g_record.answer = {1, 2, 3};
    g_record.code = 0;
    // The two edges from the first vertex are (0.5, 0, 0) and (-0.5, 1, 0), whose cross product is
    // (0, 0, 0.5). Dividing the stored normal by its absolute z removes the length but keeps the
    // sign.
    vec3 v = ccdSeparateInvoke::GetConecapTriSepVector(
        vec3(0), 0.25f, vec3(0, 1, 0), 0.125f, vec3(0.5f, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0), code, 15);
    EXPECT_EQ(1, g_record.calls);
    EXPECT_EQ(15, g_record.maxIterations);
    // Exact comparison works because 0.25, 0.125 and 0.5 have exact float representations.
    EXPECT_EQ(0.25f, g_record.bottomRadius);
    EXPECT_EQ(0.125f, g_record.topRadius);
    EXPECT_EQ(0.5f, g_record.p0.x);
    EXPECT_EQ(vec3(1, 2, 3), v);
    EXPECT_EQ(0, code);
    // The native path stores the triangle's normal.
    EXPECT_EQ(vec3(0, 0, 1),
              vec3(ccdSeparateInvoke::dir.x, ccdSeparateInvoke::dir.y, ccdSeparateInvoke::dir.z) /
                  std::abs(ccdSeparateInvoke::dir.z));

    auto values = state.DoString("return LMPhysics.ccdInvokeSettings.bUseCplusCode");
    ASSERT_EQ(1u, values.size());
    state.DoString("LMPhysics.ccdInvokeSettings.bUseCplusCode = false");
    EXPECT_FALSE(ccdInvokeSettings::bUseCplusCode);
}

TEST_F(SeparationTest, NotANumberFromTheNativeFunctionsBecomesZeroExceptOnTheRawSegmentVariant) {
    g_record = {};
    ccdSeparateInvoke::sepConeCapTriangle = RecordTriangle;
    ccdSeparateInvoke::sepConeCapLineSegment = RecordSegment;
    g_record.code = 0;
    int code = 99;
    vec3 a(0), b(0, 1, 0), p0(0.05f, 0.5f, -1), p1(0.05f, 0.5f, 1), p2(0.05f, 0.6f, 0);

    // Only y is bad, yet the whole vector must become zero. Keeping 1 and 3 would push along a
    // meaningless direction.
    g_record.answer = {1, kNaN, 3};
    EXPECT_EQ(vec3(0), ccdSeparateInvoke::GetConecapTriSepVectorOld(a, 0.1f, b, 0.1f, p0, p1, p2, code, 20));
    EXPECT_EQ(vec3(0),
              ccdSeparateInvoke::Instance().GetConecapLineSegSepVector(a, 0.1f, b, 0.1f, p0, p1, code, 20));
    // The shared result vertex is cleaned as well, not just the returned copy.
    EXPECT_EQ(0.0f, ccdSeparateInvoke::sepVecVertex.y);
    // This variant hands the answer on unchanged, so its callers have to check for a value that is
    // not a number themselves.
    vec3 raw = ccdSeparateInvoke::GetConecapLineSegmentSepVector(a, 0.1f, b, 0.1f, p0, p1, code, 20);
    EXPECT_EQ(1.0f, raw.x);
    EXPECT_TRUE(std::isnan(raw.y));
    EXPECT_EQ(20, g_record.maxIterations);

    // The replacement covers only values that are not a number. An infinite component passes
    // through both of the functions that clean their result.
    g_record.answer = {kInf, 2, 3};
    EXPECT_TRUE(
        std::isinf(ccdSeparateInvoke::GetConecapTriSepVectorOld(a, 0.1f, b, 0.1f, p0, p1, p2, code, 20).x));
    EXPECT_TRUE(std::isinf(
        ccdSeparateInvoke::Instance().GetConecapLineSegSepVector(a, 0.1f, b, 0.1f, p0, p1, code, 20).x));
}

TEST_F(SeparationTest, OurNativeFunctionsSeparateSegmentsAndAgreeWithLibccdOnTriangles) {
    for (const auto& c : kTriangleCases) {
        int viaCcd = 99, viaNative = 99;
        vec3 a = Query(c.x, viaCcd, false);
        vec3 b = Query(c.x, viaNative, true);
        // The codes are compared with each other as well, so both paths must agree on the case
        // without contact and not just on the vectors.
        EXPECT_EQ(viaCcd, viaNative);
        ExpectVec(a, b, 1e-4f);
    }
    int code = 99;
    // A segment through the side of the straight cone capsule, 0.03 deep.
    vec3 v = ccdSeparateInvoke::Instance().GetConecapLineSegSepVector(
        vec3(0), 0.1f, vec3(0, 1, 0), 0.1f, vec3(0.07f, 0.5f, -1), vec3(0.07f, 0.5f, 1), code, 20);
    EXPECT_EQ(0, code);
    ExpectVec(vec3(0.03f, 0, 0), v, 1e-4f);
    // At x = 0.5 the segment is 0.4 away from the side, so the answer is no contact with an
    // exactly zero vector.
    vec3 w = ccdSeparateInvoke::GetConecapLineSegmentSepVector(
        vec3(0), 0.1f, vec3(0, 1, 0), 0.1f, vec3(0.5f, 0.5f, -1), vec3(0.5f, 0.5f, 1), code, 20);
    EXPECT_EQ(-1, code);
    EXPECT_EQ(vec3(0), w);
}

TEST_F(SeparationTest, NonFiniteInputAnswersNoContactOnEveryPath) {
    // Each case spoils one input. With finite values this is the triangle at x = 0.07, which does
    // touch, so the answer of no contact comes from the bad number alone.
    struct Bad {
        const char* what;
        vec3 bottom;
        float bottomRadius;
        vec3 p0;
    } cases[] = {
        {"NaN vertex", vec3(0), 0.1f, vec3(kNaN, 0.3f, -0.5f)},
        {"infinite radius", vec3(0), kInf, vec3(0.07f, 0.3f, -0.5f)},
        {"NaN centre", vec3(0, kNaN, 0), 0.1f, vec3(0.07f, 0.3f, -0.5f)},
    };
    for (const auto& c : cases) {
        for (bool native : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.what << (native ? " native" : " libccd"));
            ccdInvokeSettings::bUseCplusCode = native;
            int code = 99;
            vec3 v = ccdSeparateInvoke::GetConecapTriSepVector(c.bottom, c.bottomRadius, vec3(0, 1, 0), 0.1f,
                                                               c.p0, vec3(0.07f, 0.3f, 0.5f),
                                                               vec3(0.07f, 0.7f, 0), code, 15);
            EXPECT_EQ(-1, code);
            EXPECT_EQ(vec3(0), v);
        }
        int code = 99;
        // Asked once per case, outside the loop over the switch: segment queries reach the native
        // pointer with the switch off too, as the recorder test shows.
        vec3 s = ccdSeparateInvoke::Instance().GetConecapLineSegSepVector(
            c.bottom, c.bottomRadius, vec3(0, 1, 0), 0.1f, c.p0, vec3(0.07f, 0.3f, 0.5f), code, 20);
        EXPECT_EQ(-1, code);
        EXPECT_EQ(vec3(0), s);
    }
}

TEST_F(SeparationTest, DegenerateTrianglesAreAnsweredWithoutHarm) {
    // Repeated and collinear vertices: a segment (or point) for libccd.
    const vec3 tris[][3] = {
        {vec3(0.05f, 0.5f, -1), vec3(0.05f, 0.5f, 1), vec3(0.05f, 0.5f, 1)},
        {vec3(0.05f, 0.5f, -1), vec3(0.05f, 0.5f, 0), vec3(0.05f, 0.5f, 1)},
        {vec3(0.05f, 0.5f, 0), vec3(0.05f, 0.5f, 0), vec3(0.05f, 0.5f, 0)},
    };
    for (const auto& t : tris) {
        int code = 99;
        vec3 v = ccdSeparateInvoke::GetConecapTriSepVector(vec3(0), 0.1f, vec3(0, 1, 0), 0.1f, t[0], t[1],
                                                           t[2], code, 15);
        // Either answer is accepted for a flat triangle. What matters is that the query returns
        // and the vector stays finite.
        EXPECT_TRUE(code == 0 || code == -1) << code;
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        if (code == 0) {
            // The bound is the capsule's diameter. The shapes lie at x = 0.05, so the shortest way
            // out is 0.05, and a longer push up to 0.2 is still tolerated.
            EXPECT_LE(glm::length(v), 0.2f);
        }
    }
}

TEST_F(SeparationTest, SphereContactsAreNeverReported) {
    int ret = 99;
    // The sphere's centre lies in the triangle's plane with radius 1, so the shapes overlap
    // clearly. The call still answers 1, which is neither of the codes used for capsules, and a
    // zero vector.
    vec3 v = ccdSeparateInvoke::Instance().GetTriSphereSepVector(vec3(0), vec3(1, 0, 0), vec3(0, 1, 0),
                                                                 vec3(0.2f, 0.2f, 0), 1.0f, ret, 20);
    EXPECT_EQ(1, ret);
    EXPECT_EQ(vec3(0), v);
    // Three four-byte floats without padding, since the native functions receive vertices by
    // pointer and depend on this layout.
    EXPECT_EQ(12u, sizeof(ccdVertex));
}

}  // namespace
}  // namespace charactertest
