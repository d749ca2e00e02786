/*
 * Passes values through the conversions between C++ and Lua and checks that they arrive unchanged
 * or are refused when they do not fit. Tests bind small functions into an Echo table, then either
 * send a native value around with RoundTrip or let script text supply the argument. Where a
 * refusal is expected, the script often wraps the call in pcall, so its first result tells whether
 * the conversion succeeded and the second holds the value or the error text.
 */
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/Module.h"
#include "platform/lua/ObjectBox.h"

namespace luab::test {
namespace {

// On is 3 rather than 1, so an enum sent as a position or a boolean would not survive the trip.
enum class Mode : int { Off = 0, On = 3 };

// Shared by all instances of RoundTrip and never reset, so a name is not used twice, whatever the
// type.
int g_serial = 0;

// Sends `value` native -> Lua -> native (a bound echo) -> Lua -> native and
// answers what came back.
template <class T>
T RoundTrip(State& state, const T& value) {
    // A fresh name per call: registering a name again would add an overload.
    const std::string name = "Back" + std::to_string(++g_serial);
    Module(state, "Echo").Function(name, [](T v) { return v; });
    // The generated function hides the changing name behind a fixed global, which each call of
    // RoundTrip redefines.
    state.DoString("function through(v) return Echo." + name + "(v) end");
    lua_State* L = state.L();
    lua_getglobal(L, "through");
    // Turns the Lua function on top of the stack into a std::function. It is popped before it is
    // called, so the wrapper must keep its own hold on the function and not rely on the stack
    // slot.
    auto through = Stack<std::function<T(T)>>::Check(L, -1);
    lua_pop(L, 1);
    // This one call makes all four conversions: the argument into Lua, then into the echo, its
    // result back into Lua, and from there to the caller.
    return through(value);
}

struct ConversionTest : StateFixture {};

TEST_F(ConversionTest, ScalarsRoundTrip) {
    EXPECT_EQ(RoundTrip(*state, true), true);
    EXPECT_EQ(RoundTrip(*state, false), false);
    EXPECT_EQ(RoundTrip<int32_t>(*state, std::numeric_limits<int32_t>::min()),
              std::numeric_limits<int32_t>::min());
    // The largest 32-bit unsigned value; a detour through a signed int would bring it back as -1.
    EXPECT_EQ(RoundTrip<uint32_t>(*state, 4294967295u), 4294967295u);
    EXPECT_EQ(RoundTrip<int8_t>(*state, -128), -128);
    EXPECT_EQ(RoundTrip<float>(*state, 0.25f), 0.25f);
    EXPECT_EQ(RoundTrip<double>(*state, 1e300), 1e300);
    EXPECT_EQ(RoundTrip(*state, Mode::On), Mode::On);
}

TEST_F(ConversionTest, SixtyFourBitIntegersStayExact) {
    // A double holds whole numbers exactly up to 2^53. The first one it cannot hold is 2^53 + 1 =
    // 9007199254740993, which would come back as 9007199254740992.
    const int64_t cases[] = {0,
                             1,
                             -1,
                             (int64_t(1) << 53),
                             (int64_t(1) << 53) + 1,
                             std::numeric_limits<int64_t>::max(),
                             std::numeric_limits<int64_t>::min(),
                             -(int64_t(1) << 60) - 7};
    for (int64_t v : cases) EXPECT_EQ(RoundTrip<int64_t>(*state, v), v) << v;
    // The largest value does not fit a signed 64-bit integer, so unsigned numbers need their own
    // way through.
    const uint64_t unsignedCases[] = {0, (uint64_t(1) << 53) + 3, std::numeric_limits<uint64_t>::max()};
    for (uint64_t v : unsignedCases) EXPECT_EQ(RoundTrip<uint64_t>(*state, v), v) << v;
    // Beyond 2^53 the script sees a 64-bit cdata, below it a plain number.
    Module(*state, "Echo").Function("Big", [] { return std::numeric_limits<int64_t>::max(); });
    Module(*state, "Echo").Function("Small", [] { return int64_t(42); });
    // LuaJIT prints a signed 64-bit cdata with the suffix LL, which shows that the value did not
    // become a plain number.
    EXPECT_EQ(Eval("tostring(Echo.Big())").AsString(), "9223372036854775807LL");
    EXPECT_EQ(Eval("type(Echo.Small())").AsString(), "number");
    // Decimal text where it is asked for.
    Module(*state, "Echo").Function("Text", [](DecimalInt64 v) { return DecimalInt64{v.value + 1}; });
    // The input is far beyond 2^53, so adding exactly one shows that the text was not parsed
    // through a double. Text with trailing characters, as in '12x', is refused as a whole.
    EXPECT_EQ(Eval("Echo.Text('9223372036854775806')").AsString(), "9223372036854775807");
    EXPECT_THROW(Run("Echo.Text('12x')"), ScriptError);
}

TEST_F(ConversionTest, OutOfRangeNumbersAreRejected) {
    Module(*state, "Echo").Function("Byte", [](uint8_t v) { return v; });
    Module(*state, "Echo").Function("Int", [](int v) { return v; });
    // Numbers outside the range are refused, not wrapped: 256 does not become 0, nor -1 become
    // 255. A fraction is no reason to refuse; 2.9 is cut to 2. NaN and 1e12 have no int value and
    // fail.
    struct Case {
        const char* call;
        bool ok;
    } cases[] = {{"Echo.Byte(255)", true}, {"Echo.Byte(256)", false}, {"Echo.Byte(-1)", false},
                 {"Echo.Int(0/0)", false}, {"Echo.Int(1e12)", false}, {"Echo.Int(2.9)", true},
                 {"Echo.Int('12')", true}};
    for (auto& c : cases) {
        // The call sits inside a closure, so that evaluating its arguments also happens under
        // pcall.
        auto out = Run(std::string("return pcall(function() return ") + c.call + " end)");
        EXPECT_EQ(out.at(0).AsBool(), c.ok) << c.call;
    }
    EXPECT_EQ(Eval("Echo.Int(2.9)").AsInteger(), 2);
}

// Zero, numeric text and 64-bit cdata each take their own way into a narrow
// integer or a floating parameter; all must read as the number they show.
TEST_F(ConversionTest, ZeroTextAndCDataReachNarrowAndFloatingParameters) {
    Module(*state, "Echo").Function("Short", [](int16_t v) { return v; });
    Module(*state, "Echo").Function("Real", [](double v) { return v; });
    // 2^60 = 1152921504606846976 is beyond 2^53 and so arrives as cdata. As a power of two it is
    // still exact as a double, so the comparison in the table can be exact.
    Module(*state, "Echo").Function("Big", [] { return int64_t(1) << 60; });
    // Text may have spaces around it or be hexadecimal, so '0x10' reads as 16, but empty text is
    // not zero. -0.5 is cut to 0, and 40000 exceeds the 16-bit maximum of 32767. nil, false and
    // tables are not taken as numbers.
    struct Case {
        const char* call;
        bool ok;
        double value;
    } cases[] = {{"Echo.Short(0)", true, 0},       {"Echo.Short('0')", true, 0},
                 {"Echo.Short(-0.5)", true, 0},    {"Echo.Short(' 12 ')", true, 12},
                 {"Echo.Short('0x10')", true, 16}, {"Echo.Short('')", false, 0},
                 {"Echo.Short('x')", false, 0},    {"Echo.Short(nil)", false, 0},
                 {"Echo.Short(5LL)", true, 5},     {"Echo.Short(0LL)", true, 0},
                 {"Echo.Short(40000)", false, 0},  {"Echo.Real(0)", true, 0},
                 {"Echo.Real('0')", true, 0},      {"Echo.Real('2.5')", true, 2.5},
                 {"Echo.Real(0LL)", true, 0},      {"Echo.Real(Echo.Big())", true, 1152921504606846976.0},
                 {"Echo.Real(false)", false, 0},   {"Echo.Real({})", false, 0}};
    for (auto& c : cases) {
        auto out = Run(std::string("return pcall(function() return ") + c.call + " end)");
        ASSERT_EQ(out.at(0).AsBool(), c.ok) << c.call;
        if (c.ok) {
            EXPECT_EQ(out.at(1).AsNumber(), c.value) << c.call;
        }
    }
}

// Values that are not bound objects, some of them userdata that look like
// one from the outside, must be refused where an object is expected.
TEST_F(ConversionTest, ForeignValuesAreRefusedWhereAnObjectIsExpected) {
    struct Thing : std::enable_shared_from_this<Thing> {
        int Id() const { return 7; }
    };
    Module(*state, "Echo").Class<Thing>("Thing").Method("Id", &Thing::Id);
    Module(*state, "Echo").Function("IdOf", [](const Thing& t) { return t.Id(); });
    lua_State* L = state->L();
    // Static, so that the address stays valid for as long as the script's global refers to it.
    static char bytes[8];
    lua_pushlightuserdata(L, bytes);
    lua_setglobal(L, "light");
    // One byte is too small to hold a box's mark, so the size has to be checked before the
    // contents are read.
    lua_newuserdata(L, 1);
    lua_setglobal(L, "tiny");
    // The size of a box, zero-filled: no box's mark.
    std::memset(lua_newuserdata(L, sizeof(ObjectBox)), 0, sizeof(ObjectBox));
    lua_setglobal(L, "boxSized");
    // These are pasted into the script as source text: the first three name the globals set above,
    // the others are literals.
    const char* cases[] = {"light", "tiny", "boxSized", "12", "'12'", "{}", "nil"};
    for (const char* value : cases) {
        auto out = Run(std::string("return pcall(Echo.IdOf, ") + value + ")");
        EXPECT_FALSE(out.at(0).AsBool()) << value;
        EXPECT_NE(out.at(1).AsString().find("Thing expected"), std::string::npos)
            << value << ": " << out.at(1).AsString();
    }
    // The same function accepts a real Thing, so the refusals above are due to the values and not
    // to the binding.
    Module(*state, "Echo").Function("Make", [] { return std::make_shared<Thing>(); });
    EXPECT_EQ(Eval("Echo.IdOf(Echo.Make())").AsInteger(), 7);
    // The refused conversions must not have left anything on the stack.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(ConversionTest, StringsAndByteStrings) {
    // The length is given because a C string would end at the zero byte. The four bytes are a, 0,
    // b and 255, the last of which is not valid UTF-8.
    const std::string withNul("a\0b\xff", 4);
    EXPECT_EQ(RoundTrip(*state, withNul), withNul);
    const Bytes bytes{0, 1, 2, 255};
    EXPECT_EQ(RoundTrip(*state, bytes), bytes);
    Module(*state, "Echo").Function("Len", [](const Bytes& b) { return static_cast<int>(b.size()); });
    // C++ halves the backslashes, so Lua reads '\0\0\0': three zero bytes, which must count as 3
    // and not as an empty string.
    EXPECT_EQ(Eval("Echo.Len('\\0\\0\\0')").AsInteger(), 3);
}

TEST_F(ConversionTest, VectorsQuaternionsAndColours) {
    state->Start();  // the base script gives the value classes
    EXPECT_EQ(RoundTrip(*state, glm::vec2(1, 2)), glm::vec2(1, 2));
    EXPECT_EQ(RoundTrip(*state, glm::vec3(1, -2, 3.5f)), glm::vec3(1, -2, 3.5f));
    EXPECT_EQ(RoundTrip(*state, glm::vec4(1, 2, 3, 4)), glm::vec4(1, 2, 3, 4));
    // glm takes w first. The squares add up to 0.39, so this is no unit quaternion, and a
    // conversion that normalised it would fail here.
    const glm::quat q(0.5f, 0.1f, 0.2f, 0.3f);
    EXPECT_EQ(RoundTrip(*state, q), q);
    EXPECT_EQ(RoundTrip(*state, Color{0.1f, 0.2f, 0.3f, 0.4f}), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    Module(*state, "Echo").Function("Up", [] { return glm::vec3(0, 1, 0); });
    EXPECT_EQ(Eval("tostring(Echo.Up())").AsString(), "Vector3(0, 1, 0)");
    // The two vectors are made separately, so equality has to come from the value class and not
    // from identity.
    EXPECT_TRUE(Eval("Echo.Up() == Vector3.New(0, 1, 0)").AsBool());
    Module(*state, "Echo").Function("Y", [](glm::vec3 v) { return v.y; });
    EXPECT_EQ(Eval("Echo.Y(Vector3(4, 5, 6))").AsNumber(), 5.0);
    // A plain table will do in place of a Vector3, but y is required, as the next line shows.
    EXPECT_EQ(Eval("Echo.Y({x = 1, y = 2})").AsNumber(), 2.0);  // z may be left out
    EXPECT_THROW(Run("Echo.Y({x = 1})"), ScriptError);
}

TEST_F(ConversionTest, ArraysListsAndDictionaries) {
    const std::vector<int> numbers{3, 1, 2};
    EXPECT_EQ(RoundTrip(*state, numbers), numbers);
    // The empty string in the middle must stay an element and not end the list.
    const std::vector<std::string> words{"a", "", "c"};
    EXPECT_EQ(RoundTrip(*state, words), words);
    const std::map<std::string, double> dict{{"x", 1.5}, {"y", -2}};
    EXPECT_EQ(RoundTrip(*state, dict), dict);
    // An empty optional is distinct from one holding a value after the trip.
    EXPECT_EQ(RoundTrip(*state, std::optional<int>()), std::optional<int>());
    EXPECT_EQ(RoundTrip(*state, std::optional<int>(4)), std::optional<int>(4));
    Module(*state, "Echo").Function("Sum", [](const std::vector<double>& v) {
        double s = 0;
        for (double d : v) s += d;
        return s;
    });
    EXPECT_EQ(Eval("Echo.Sum({1, 2, 3.5})").AsNumber(), 6.5);
    auto out = Run("return select(2, pcall(Echo.Sum, {1, 'x'}))");
    // The message counts from 1 as Lua does, so 'x' is element 2.
    EXPECT_NE(out.at(0).AsString().find("element 2"), std::string::npos) << out.at(0).AsString();
    // Reading that list failed halfway through, and even then the stack has to be balanced.
    EXPECT_EQ(state->GetTop(), 0);
}

TEST_F(ConversionTest, ReferencesAndNil) {
    Module(*state, "Echo").Function("Keep", [](Ref r) { return r; });
    // A Ref hands back the very same table, not a copy: rawequal is true only for one identity.
    EXPECT_TRUE(Eval("(function() local t = {} return rawequal(Echo.Keep(t), t) end)()").AsBool());
    EXPECT_TRUE(Eval("Echo.Keep(nil) == nil").AsBool());
    // nil passes as an empty reference, but a number is refused.
    EXPECT_THROW(Run("Echo.Keep(5)"), ScriptError);
    EXPECT_EQ(RoundTrip<std::nullptr_t>(*state, nullptr), nullptr);
}

}  // namespace
}  // namespace luab::test
