// The toolbox's geometric, colour and bit helpers; the bits through real
// LuaJIT, where 64-bit numbers arrive as cdata or decimal text.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"
#include "ui/UIBindings.h"
#include "ui/UIHelper.h"

namespace uitest {
namespace {

using FrameWork::UIHelper;

// Compares UIHelper's pure calculations with tables of hand-worked results. The geometry and
// colour tests call the C++ functions directly; the bit tests evaluate Lua expressions in a
// started state and compare printed text, so the bindings' argument conversion is covered too.
// Most floating-point results are compared within a tolerance, while the bit results must match
// digit for digit.
TEST(UIHelperMaths, VectorAngleIsSignedByTheRotationsZ) {
    struct Case {
        glm::vec3 a, b;
        float angle;
    };
    // Length does not matter, as (2, 0, 0) to (1, 1, 0) is still 45, and a zero vector on either
    // side gives 0, not NaN.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},  {{0, 1, 0}, {1, 0, 0}, -90}, {{0, 0, 0}, {0, 1, 0}, 0},
        {{1, 0, 0}, {0, 0, 0}, 0},   {{2, 0, 0}, {1, 1, 0}, 45},  {{1, 0, 0}, {1, -1, 0}, -45},
        {{1, 0, 0}, {0, 0, 1}, -90},  // a rotation about y has no z: negative
    };
    for (const auto& c : cases)
        EXPECT_NEAR(UIHelper::GetVectorAngle(c.a, c.b), c.angle, 1e-3)
            << c.a.x << "," << c.a.y << "," << c.a.z << " -> " << c.b.x << "," << c.b.y << "," << c.b.z;
}

TEST(UIHelperMaths, TriangleAreaAndPointWeights) {
    const glm::vec3 v1{0, 0, 0}, v2{3, 0, 0}, v3{0, 4, 0};
    EXPECT_NEAR(UIHelper::GetTriangleArea(v1, v2, v3), 6, 1e-4);
    EXPECT_NEAR(UIHelper::GetTriangleArea(v1, v1, v3), 0, 1e-6);

    struct Case {
        glm::vec3 point;
        std::vector<float> weights;
    };
    // Each weight is the area opposite that vertex over the whole area of 6. For (1, 1, 0) the
    // parts are 2.5, 2 and 1.5, giving 5/12, 4/12 and 3/12.
    const Case cases[] = {
        {v1, {1, 0, 0}},
        {v2, {0, 1, 0}},
        {v3, {0, 0, 1}},
        {{1, 1, 0}, {5.0f / 12, 4.0f / 12, 3.0f / 12}},
    };
    for (const auto& c : cases) {
        auto weights = UIHelper::GetTrianglePointRate(v1, v2, v3, c.point);
        ASSERT_EQ(weights.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-4) << c.point.x << "," << c.point.y;
    }
    // A triangle collapsed to its point has no weights; zero, not NaN.
    const glm::vec3 p{2, 2, 2};
    EXPECT_EQ(UIHelper::GetTrianglePointRate(p, p, p, p), (std::vector<float>{0, 0, 0}));
}

TEST(UIHelperMaths, ColoursFromRgbAndText) {
    struct Case {
        float r, g, b;
        std::vector<float> hsv;
    };
    // Hue is a fraction of a full turn, so magenta is 5/6 and not a negative angle. Black and grey
    // report hue 0. For (1, 0.5, 0) the hue is (0.5 - 0) / 1 / 6 = 1/12.
    const Case cases[] = {
        {1, 0, 0, {0, 1, 1}},
        {0, 1, 0, {1.0f / 3, 1, 1}},
        {0, 0, 1, {2.0f / 3, 1, 1}},
        {1, 0, 1, {5.0f / 6, 1, 1}},
        {0, 0, 0, {0, 0, 0}},
        {0.5f, 0.5f, 0.5f, {0, 0, 0.5f}},
        {1, 0.5f, 0, {1.0f / 12, 1, 1}},
    };
    for (const auto& c : cases) {
        auto hsv = UIHelper::RGBToHSV(c.r, c.g, c.b);
        ASSERT_EQ(hsv.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(hsv[i], c.hsv[i], 1e-5) << c.r << "," << c.g << "," << c.b;
    }
    // Hex 80 is 128, six digits leave alpha at 1, and letters may be of either case.
    EXPECT_EQ(UIHelper::ParseColor("FF8000"), glm::vec4(1, 128.0f / 255, 0, 1));
    EXPECT_EQ(UIHelper::ParseColor("00ff00"), glm::vec4(0, 1, 0, 1));
    EXPECT_THROW(UIHelper::ParseColor("FF80"), std::invalid_argument);
}

class UIHelperBitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        lua.Start();
    }
    // Prints inside Lua because integers above 2^53 can lose digits when they leave as a double.
    // LuaJIT prints unsigned 64-bit cdata with a ULL suffix, so an expected value without one also
    // shows that the helper did not return cdata.
    std::string Text(const std::string& expression) {
        return lua.DoString("return tostring(" + expression + ")").at(0).AsString();
    }
    // Gives back the message of the error `code` raised, or an empty string if it raised none. The
    // and/or form works because an empty string counts as true in Lua.
    std::string ErrorOf(const std::string& code) {
        auto result =
            lua.DoString("local ok, e = pcall(function() " + code + " end); return ok and '' or tostring(e)");
        return result.at(0).AsString();
    }
    // Declared before `lua`, so the state is destroyed first, while the host still exists.
    testsupport::HostDriver driver{"ui-bits"};
    luab::State lua;
};

TEST_F(UIHelperBitsTest, BitsOfNumbersCdataAndDecimalText) {
    struct Case {
        const char* expression;
        const char* result;
    };
    // SetResultByBit wraps its position modulo 64: 64 means bit 0, -1 means bit 63, and 65 means
    // bit 1, which turns 1 into 3. Decimal text carries values such as 2^64 - 1 that a double
    // would round.
    const Case cases[] = {
        {"UIHelper.GetResultByBit(8, 3)", "true"},
        {"UIHelper.GetResultByBit(8, 2)", "false"},
        {"UIHelper.GetResultByBit(0x8000000000000000ULL, 63)", "true"},
        {"UIHelper.GetResultByBit('9223372036854775808', 63)", "true"},
        {"UIHelper.GetResultByBit('18446744073709551615', 0)", "true"},
        {"UIHelper.SetResultByBit(0, 3)", "8"},
        {"UIHelper.SetResultByBit(0, 63)", "9223372036854775808"},
        {"UIHelper.SetResultByBit(0, 64)", "1"},
        {"UIHelper.SetResultByBit(0, -1)", "9223372036854775808"},
        {"UIHelper.SetResultByBit(1, 65)", "3"},
        {"UIHelper.SetResultByBit('18446744073709551614', 0)", "18446744073709551615"},
        {"UIHelper.SetResultByBit(0x10ULL, 0)", "17"},
        {"getmetatable(UIHelper.ParseColor('FF8000')) == Color", "true"},
        {"math.floor(UIHelper.ParseColor('FF8000').g * 255 + 0.5)", "128"},
        {"UIHelper.ParseColor('FF8000').a", "1"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.expression), c.result) << c.expression;
}

TEST_F(UIHelperBitsTest, BadBitsAndBadNumbersAreErrorsNamingThem) {
    // Reading does not wrap as setting does: positions outside 0 to 63 are refused.
    EXPECT_NE(ErrorOf("UIHelper.GetResultByBit(8, 64)").find("bit 64"), std::string::npos);
    EXPECT_NE(ErrorOf("UIHelper.GetResultByBit(8, -1)").find("bit -1"), std::string::npos);
    // 18446744073709551616 is 2^64, one past the largest value. The Lua quotes are part of each
    // entry, so one string serves both as the argument and as the quotation expected in the
    // message.
    for (const char* text : {"'12x'", "'-1'", "'18446744073709551616'", "'abc'", "''"}) {
        const std::string error = ErrorOf(std::string("UIHelper.SetResultByBit(") + text + ", 1)");
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_NE(error.find("SetResultByBit"), std::string::npos) << error;
        // The text itself is quoted back, quotes included.
        EXPECT_NE(error.find(std::string(text) + " is not an unsigned 64-bit number"), std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace uitest
