/*
 * Feeds broken object templates and scenes to the host and checks that a failed build leaves no
 * object, scene or notice behind. The fixture gives each test a fresh host with one Holder object
 * and a component that counts its creation notices. Tests count the objects before a build, let it
 * fail, and compare afterwards, pumping frames where a late notice could still come. The last test
 * calls the JSON number readers directly, at the edges of their ranges.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/graphics/Camera.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "support/HostDriver.h"

namespace {

struct Noticed : host::Component {
    // Shared by all instances and kept from one test to the next, so the fixture has to set it
    // back to zero.
    static inline int created = 0;
    void OnCreate() override { ++created; }
};

// Counts the object itself and, by recursion, everything below it; an object without children
// gives 1.
size_t CountTree(const host::SceneObject& object) {
    size_t n = 1;
    for (const auto& child : object.transform().Children()) n += CountTree(*child);
    return n;
}

// Walks down from the host's root objects, so a leftover child deep in a tree changes the sum just
// as a leftover root does.
size_t CountAll(host::Host& h) {
    size_t n = 0;
    for (const auto& root : h.RootObjects()) n += CountTree(*root);
    return n;
}

// A chain of `levels` objects, the top one named "Deep".
nlohmann::json Nested(int levels) {
    // The text is opened level by level and then closed as often. Nested(3) gives
    // {"name":"Deep","children":[{"name":"Level","children":[{"name":"Level"}]}]}; Nested(1) is
    // the top object alone.
    std::string text = R"({"name":"Deep")";
    for (int i = 1; i < levels; ++i) text += R"(,"children":[{"name":"Level")";
    for (int i = 1; i < levels; ++i) text += "}]";
    return nlohmann::json::parse(text + "}");
}

class TemplateFailureTest : public ::testing::Test {
protected:
    TemplateFailureTest() : d("template-failure") {
        // The type has to be registered before a template can name it, and each test has a new
        // host, so this is repeated for each.
        d.Host().Registry().Register<Noticed>("Noticed");
        holder = d.Host().CreateObject("Holder");
        Noticed::created = 0;
    }
    testsupport::HostDriver d;
    host::ObjectPtr holder;
};

TEST_F(TemplateFailureTest, AFailedBuildLeavesTheSceneAsItWasAndRunsNoCreationNotice) {
    // The inputs fail at different stages: at once, after a good sibling was read, and at the last
    // child, when T and ok have already asked for Noticed components.
    const nlohmann::json inputs[] = {
        nlohmann::json::parse(R"({"children":1})"),
        nlohmann::json::parse(R"({"name":"T","children":[{"name":"ok"},7]})"),
        nlohmann::json::parse(
            R"({"name":"T","components":[{"type":"Noticed"}],"children":[{"name":"ok","components":[{"type":"Noticed"}]},{"name":"bad","layer":1.11e95}]})"),
    };
    for (const auto& input : inputs) {
        // A null parent makes the tree a root of the scene; the second round hangs it under
        // Holder, where a leftover would show as a child and not as a new root.
        for (host::SceneObject* parent : {static_cast<host::SceneObject*>(nullptr), holder.get()}) {
            SCOPED_TRACE(input.dump() + (parent ? " under a parent" : " as a root"));
            const size_t before = CountAll(d.Host());
            const size_t roots = d.Host().ActiveScene()->Roots().size();
            EXPECT_ANY_THROW(d.Host().InstantiateTree(input, parent));
            EXPECT_EQ(CountAll(d.Host()), before);
            EXPECT_EQ(d.Host().ActiveScene()->Roots().size(), roots);
            EXPECT_TRUE(holder->transform().Children().empty());
            EXPECT_FALSE(d.Host().Find("T"));
            EXPECT_FALSE(d.Host().Find("ok"));
        }
    }
    // A notice put off to a later frame would be missed by a check made at once.
    d.PumpFrames(2);
    EXPECT_EQ(Noticed::created, 0);
}

TEST_F(TemplateFailureTest, NestingIsRefusedPastOneThousandLevelsNamingTheTemplate) {
    // Exactly 1000 levels is still allowed. The tree is destroyed at once so that the count taken
    // next is free of it.
    auto fits = d.Host().InstantiateTree(Nested(1000));
    ASSERT_TRUE(fits);
    d.Host().DestroyImmediate(fits.get());

    const size_t before = CountAll(d.Host());
    // 1001 is the first depth refused; 10000 shows that a far deeper template ends in the same
    // message and not in a failure of its own.
    for (int levels : {1001, 10000}) {
        try {
            d.Host().InstantiateTree(Nested(levels));
            ADD_FAILURE() << levels << " levels were built";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Failed to build 'Deep': the template nests deeper than 1000 levels.");
        }
        EXPECT_EQ(CountAll(d.Host()), before);
    }
}

TEST_F(TemplateFailureTest, NumbersOutsideTheirFieldGiveAnErrorNamingTheField) {
    // Each template has one bad number. 2147483648 is one past the largest 32-bit int, 4294967296
    // is 2^32 and would be 0 if cut to 32 bits, and 1e300 is finite as a double but too large for
    // a float.
    struct Case {
        const char* json;
        const char* field;
    } cases[] = {
        {R"({"layer":1.11e95})", "'layer'"},
        {R"({"layer":2147483648})", "'layer'"},
        {R"({"layer":1.5})", "'layer'"},
        {R"({"layer":"5"})", "'layer'"},
        {R"({"position":[0,1e300,0]})", "'position'"},
        {R"({"components":[{"type":"Camera","clearFlags":1.11e95}]})", "'clearFlags'"},
        {R"({"components":[{"type":"Camera","cullingMask":4294967296}]})", "'cullingMask'"},
        {R"({"components":[{"type":"Camera","depth":1e300}]})", "'depth'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            d.Host().InstantiateTree(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // The accepted counterparts: 5.0 counts as an integer because it has no fraction, and -1 is a
    // valid mask with all bits set.
    auto ok = d.Host().InstantiateTree(nlohmann::json::parse(
        R"({"name":"Cam","layer":5.0,"components":[{"type":"Camera","clearFlags":2,"cullingMask":-1,"depth":-30}]})"));
    EXPECT_EQ(ok->Layer(), 5);
    auto camera = ok->GetComponent<host::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->clearFlags, host::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->cullingMask, -1);
    EXPECT_EQ(camera->depth, -30);
}

TEST_F(TemplateFailureTest, AFailedSceneLoadLeavesNothingOfItAndRaisesNoNotice) {
    int loadedNotices = 0;
    d.Host().AddSceneLoadedHandler([&](host::Scene&, host::LoadSceneMode) { ++loadedNotices; });
    d.Host().RegisterScene("Good", {{"objects", {{{"name", "GoodRoot"}}}}});
    ASSERT_TRUE(d.Host().LoadScene("Good"));
    auto bad = nlohmann::json::parse(
        R"({"objects":[{"name":"First","components":[{"type":"Noticed"}]},{"name":"Second","children":5}]})");
    d.Host().RegisterScene("Bad", bad);
    d.Host().RegisterScene("Deep", {{"objects", {Nested(1001)}}});
    // Loading Good has already raised a notice; from here on the counter must stay at zero until
    // the last load.
    loadedNotices = 0;

    // Additive loads keep the scenes already there, so Good can be checked for damage afterwards.
    EXPECT_FALSE(d.Host().LoadScene("Bad", host::LoadSceneMode::Additive));
    EXPECT_FALSE(d.Host().LoadScene("Deep", host::LoadSceneMode::Additive));
    EXPECT_FALSE(d.Host().GetSceneByName("Bad"));
    EXPECT_FALSE(d.Host().GetSceneByName("Deep"));
    EXPECT_EQ(d.Host().ActiveScene()->Name(), "Good");
    EXPECT_TRUE(d.Host().Find("GoodRoot"));
    EXPECT_FALSE(d.Host().Find("First"));
    EXPECT_TRUE(d.LogContains("the template nests deeper than 1000 levels"));

    // A single load has unloaded the others already; the host is left with an
    // empty scene, as at start.
    EXPECT_FALSE(d.Host().LoadScene("Bad"));
    ASSERT_TRUE(d.Host().ActiveScene());
    EXPECT_TRUE(d.Host().ActiveScene()->Roots().empty());
    EXPECT_FALSE(d.Host().Find("First"));
    d.PumpFrames(2);
    EXPECT_EQ(Noticed::created, 0);
    EXPECT_EQ(loadedNotices, 0);
    // The failures must not leave the host unable to load: the same scene loads again and raises
    // exactly one notice.
    ASSERT_TRUE(d.Host().LoadScene("Good"));
    EXPECT_EQ(loadedNotices, 1);
}

// Values are tested on both sides of each bound. 18446744073709551615 fits an unsigned 64-bit
// integer and would turn into -1 if simply cast to int; true, "1" and null are refused and not
// converted.
TEST(JsonFieldsTest, IntegerFieldsTakeIntegralNumbersInRangeAndNameTheFieldOtherwise) {
    struct Case {
        const char* json;
        bool accepted;
        int value;
    } cases[] = {
        {"7", true, 7},
        {"-2147483648", true, INT32_MIN},
        {"2147483647", true, INT32_MAX},
        {"3.0", true, 3},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"1.11e95", false, 0},
        {"0.5", false, 0},
        {"18446744073709551615", false, 0},
        {"true", false, 0},
        {"\"1\"", false, 0},
        {"null", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto value = nlohmann::json::parse(c.json);
        if (c.accepted) {
            EXPECT_EQ(host::IntegerField<int>(value, "n"), c.value);
        } else {
            try {
                host::IntegerField<int>(value, "n");
                ADD_FAILURE() << "accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("'n'"), std::string::npos) << e.what();
            }
        }
    }
    // The bounds follow the type asked for: 255 is the last value of a uint8_t.
    EXPECT_EQ(host::IntegerField<uint8_t>(nlohmann::json(255), "b"), 255);
    EXPECT_THROW(host::IntegerField<uint8_t>(nlohmann::json(256), "b"), std::invalid_argument);
    // As a double this is exactly -2^63, the lowest int64_t. Its positive twin is 2^63, one more
    // than the highest, so a bound check made in doubles must exclude it.
    EXPECT_EQ(host::IntegerField<int64_t>(nlohmann::json(-9.2233720368547758e18), "w"), INT64_MIN);
    EXPECT_THROW(host::IntegerField<int64_t>(nlohmann::json(9.2233720368547758e18), "w"),
                 std::invalid_argument);
    // Here the field is looked up by name in an object, and a missing one gives the fallback.
    EXPECT_EQ(host::IntegerField(nlohmann::json::object(), "absent", 42), 42);
    EXPECT_FLOAT_EQ(host::FloatField(nlohmann::json(1e30), "f"), 1e30f);
    // The largest float is about 3.4e38, so 1e39 would become infinity.
    EXPECT_THROW(host::FloatField(nlohmann::json(1e39), "f"), std::invalid_argument);
    EXPECT_THROW(host::FloatField(nlohmann::json("1"), "f"), std::invalid_argument);
}

}  // namespace
