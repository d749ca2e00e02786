/*
 * Checks the text helpers: the builder shared by StringAppend, GetString and ClearBuilder, and the
 * conversions of vectors and quaternions to text and back. Vector3ToString leaves its text in that
 * same builder, so mixing it with hand-made appends needs care over the order.
 */
#include <gtest/gtest.h>

#include "framework/CommaLocale.h"
#include "framework/StringHelper.h"

namespace {

using testsupport::CommaLocale;

TEST(StringHelper, SharedBuilder) {
    StringHelper::ClearBuilder();
    StringHelper::StringAppend("a").append("b");
    StringHelper::StringAppend("c");
    EXPECT_EQ(StringHelper::GetString(), "abc");
    EXPECT_TRUE(StringHelper::ClearBuilder().empty());
}

TEST(StringHelper, VectorAndRotationTexts) {
    EXPECT_EQ(StringHelper::Vector3ToString({1, -0.5f, 2}), "(1.0000,-0.5000,2.0000)");
    EXPECT_EQ(StringHelper::GetString(), "(1.0000,-0.5000,2.0000)");
    // glm::quat takes w first while the text puts w last, so w = 0.25 comes out as the fourth
    // part.
    EXPECT_EQ(StringHelper::QuaternionToString(glm::quat(0.25f, 0.5f, -1.0f, 0.125f)),
              "(0.5000,-1.0000,0.1250,0.2500)");
    // Four decimals, rounded: 0.00004 drops to 0.0000 and -0.00006 becomes -0.0001. The float
    // nearest to 123456.789 is 123456.7890625, hence .7891.
    EXPECT_EQ(StringHelper::Vector3ToString({0.00004f, 123456.789f, -0.00006f}),
              "(0.0000,123456.7891,-0.0001)");
}

TEST(StringHelper, TextsReadBack) {
    struct Case {
        const char* text;
        glm::vec3 v;
    };
    const Case cases[] = {
        {"(1.0000,-0.5000,2.0000)", {1, -0.5f, 2}},
        {"1,-0.5,2", {1, -0.5f, 2}},
        {"( 1 , 2 , 3 )", {1, 2, 3}},
        {"(1,2,3,4,5)", {1, 2, 3}},  // extra parts ignored
        {"((1),(2),3)", {1, 2, 3}},
        {"+1,2e2,-3", {1, 200, -3}},
    };
    for (const auto& k : cases) EXPECT_EQ(StringHelper::StringToVector3(k.text), k.v) << k.text;
    EXPECT_EQ(StringHelper::StringToQuaternion("(0.5000,-1.0000,0.1250,0.2500)"),
              glm::quat(0.25f, 0.5f, -1, 0.125f));
    // Too few parts, an empty part, a wrong separator or letters after a number throw instead of
    // giving a partly filled vector.
    for (const char* bad : {"(1,2)", "", "1,,3", "(1,x,3)", "1;2;3", "1,2,3abc"})
        EXPECT_THROW(StringHelper::StringToVector3(bad), std::invalid_argument) << bad;
    EXPECT_THROW(StringHelper::StringToQuaternion("(1,2,3)"), std::invalid_argument);
}

TEST(StringHelper, DecimalPointWhateverTheLocale) {
    CommaLocale comma;
    EXPECT_EQ(StringHelper::Vector3ToString({1, -0.5f, 2}), "(1.0000,-0.5000,2.0000)");
    EXPECT_EQ(StringHelper::StringToVector3("(1.0000,-0.5000,2.0000)"), glm::vec3(1, -0.5f, 2));
}

}  // namespace
