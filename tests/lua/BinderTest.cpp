/*
 * Binds a few small C++ types into a Lua state under the FrameWork table and checks how they look
 * from both sides. The fixture constructor registers them through Module's chained calls, afresh
 * for each test. The tests then run script text with Run or Eval, or hand native objects in with
 * Value::Object and call a Lua function on them. A script error reaches the test as a ScriptError
 * unless the script caught it with pcall, in which case its text is among the returned values.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/Module.h"

namespace luab::test {
namespace {

// Destroy only sets a flag and frees nothing, so an object can be dead to scripts while native
// code still owns it. Deriving from enable_shared_from_this lets a plain Shape reference be traced
// back to its owner, which the weak reference test depends on.
class Shape : public std::enable_shared_from_this<Shape> {
public:
    virtual ~Shape() = default;
    virtual std::string Kind() const { return "shape"; }
    int Sides() const { return m_sides; }
    void SetSides(int sides) { m_sides = sides; }
    bool IsDestroyed() const { return m_destroyed; }
    void Destroy() { m_destroyed = true; }
    std::string name = "unnamed";

private:
    int m_sides = 0;
    bool m_destroyed = false;
};

// Overrides Kind, but only Area is registered for it; the other members a script uses on a Square
// come from Shape's registration.
class Square : public Shape {
public:
    std::string Kind() const override { return "square"; }
    double Area(double side) const { return side * side; }
};

// Blue is third in the list but has the value 4, so passing positions instead of values would be
// noticed.
enum class Tint { Red = 1, Green = 2, Blue = 4 };

struct Calc {
    // Each Pick variant answers with a word for its own parameters, which shows a test which
    // overload was chosen.
    static std::string Pick(int) { return "int"; }
    static std::string PickText(const std::string&) { return "string"; }
    static std::string PickTwo(int, int) { return "two"; }
    static std::string PickFloat(double) { return "float"; }
    static int Add(int a, int b, int c) { return a + b + c; }
    static void Throw() { throw std::runtime_error("native failure"); }
    static bool IsNull(AnyObject object) { return object.IsNull(); }
    static std::shared_ptr<Shape> Echo(std::shared_ptr<Shape> shape) { return shape; }
};

struct BinderTest : StateFixture {
    // Shape is registered before Square, which names it as its base. ReadOnly gets a getter and no
    // setter, and the four Pick functions share one name so that they form an overload set.
    BinderTest() {
        Module fw(*state, "FrameWork");
        fw.Class<Shape>("Shape")
            .Method("Kind", &Shape::Kind)
            .Property("Sides", &Shape::Sides, &Shape::SetSides)
            .Property("name", &Shape::name)
            .Property("ReadOnly", [](const Shape& s) { return s.Sides() * 2; })
            .Constructor<>();
        fw.Class<Square, Shape>("Square").Method("Area", &Square::Area).Constructor<>();
        fw.Enum<Tint>("Tint").Value("Red", Tint::Red).Value("Green", Tint::Green).Value("Blue", Tint::Blue);
        fw.StaticClass("Calc")
            .StaticMethod("Pick", &Calc::Pick)
            .StaticMethod("Pick", &Calc::PickText)
            .StaticMethod("Pick", &Calc::PickTwo)
            .StaticMethod("Pick", &Calc::PickFloat)
            .StaticMethod("Add", &Calc::Add, WithDefaults(10, 100))
            .StaticMethod("Throw", &Calc::Throw)
            .StaticMethod("IsNull", &Calc::IsNull)
            .StaticMethod("Echo", &Calc::Echo)
            .StaticMethod("TintName", [](Tint t) {
                return t == Tint::Green ? std::string("green") : std::string("other");
            });
    }
};

TEST_F(BinderTest, MethodsPropertiesAndInheritance) {
    Run(R"(
        sq = FrameWork.Square.New()
        sq.Sides = 4
        sq.name = "box"
    )");
    EXPECT_EQ(Eval("sq:Kind()").AsString(), "square");  // virtual dispatch through the base method
    EXPECT_EQ(Eval("sq.Sides").AsInteger(), 4);
    EXPECT_EQ(Eval("sq.name").AsString(), "box");
    // Computed on reading as twice Sides: 4 gives 8.
    EXPECT_EQ(Eval("sq.ReadOnly").AsInteger(), 8);
    EXPECT_EQ(Eval("sq:Area(3)").AsNumber(), 9.0);
    // Calling the class itself constructs an object, just as New does.
    EXPECT_EQ(Eval("FrameWork.Square(  ):Kind()").AsString(), "square");
    // Writing is strict and reading is lenient: assigning to a property without a setter or to an
    // unknown name raises an error, while reading an unknown name gives nil. A script can probe
    // for a member but cannot attach one.
    EXPECT_THROW(Run("sq.ReadOnly = 1"), ScriptError);
    EXPECT_THROW(Run("sq.Missing = 1"), ScriptError);
    EXPECT_TRUE(Eval("sq.Missing == nil").AsBool());
}

TEST_F(BinderTest, OneUserdataPerObjectAndDynamicType) {
    auto square = std::make_shared<Square>();
    std::shared_ptr<Shape> asShape = square;
    Ref echo = state->GetFunction("FrameWork.Calc.Echo");
    // Echo takes a single parameter. The second object is surplus, is ignored, and adds no result.
    auto results = state->Call(echo, {Value::Object(asShape), Value::Object(square)});
    ASSERT_EQ(results.size(), 1u);
    // rawequal bypasses any __eq metamethod, so it proves that both pushes gave the same userdata
    // and not two that merely compare equal.
    Run("function same(a, b) return rawequal(a, b) end");
    auto same = state->CallFunction("same", {Value::Object(asShape), Value::Object(square)});
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->at(0).AsBool());
    // Pushed as the base, seen as the registered derived type.
    auto kind = state->CallFunction("tostring", {Value::Object(asShape)});
    EXPECT_NE(kind->at(0).AsString().find("FrameWork.Square"), std::string::npos);
}

TEST_F(BinderTest, OverloadsByCountAndType) {
    // Pick(1) would fit both the int and the double variant, and to Lua 1 and 1.5 are the same
    // type, number. The choice therefore depends on the value: a whole number goes to int, a
    // fraction to double.
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"FrameWork.Calc.Pick(1)", "int"},
        {"FrameWork.Calc.Pick('x')", "string"},
        {"FrameWork.Calc.Pick(1, 2)", "two"},
        {"FrameWork.Calc.Pick(1.5)", "float"},
    };
    for (auto& c : cases) EXPECT_EQ(Eval(c.call).AsString(), c.expected) << c.call;
    try {
        Run("FrameWork.Calc.Pick(true)");
        FAIL() << "no overload should take a boolean";
    } catch (const ScriptError& e) {
        // The message lists the types actually passed, so a script writer can see why no variant
        // matched.
        EXPECT_NE(e.Message().find("no overload of 'FrameWork.Calc.Pick' takes (boolean)"), std::string::npos)
            << e.Message();
    }
}

TEST_F(BinderTest, DefaultArguments) {
    // The defaults 10 and 100 belong to the last two parameters. Add(1) is 1 + 10 + 100 = 111, and
    // Add(1, 2) replaces only the first default: 1 + 2 + 100 = 103.
    EXPECT_EQ(Eval("FrameWork.Calc.Add(1)").AsInteger(), 111);
    EXPECT_EQ(Eval("FrameWork.Calc.Add(1, 2)").AsInteger(), 103);
    EXPECT_EQ(Eval("FrameWork.Calc.Add(1, 2, 3)").AsInteger(), 6);
}

TEST_F(BinderTest, AnArgumentCountParameterSeesEveryValueGivenAndReadsNone) {
    // ArgCount takes no argument of its own from the call. Multiplying by 100 packs two facts into
    // one number: 203 means first was 2 and three values were given, a trailing nil included.
    Module(*state, "FrameWork").StaticClass("Counted").StaticMethod("Count", [](int first, ArgCount given) {
        return first * 100 + given.count;
    });
    // Opening Shape a second time extends the existing class; its constructor still works below.
    Module(*state, "FrameWork").Class<Shape>("Shape").Method("Count", [](Shape&, ArgCount given) {
        return given.count;
    });
    EXPECT_EQ(Eval("FrameWork.Counted.Count(1)").AsInteger(), 101);
    EXPECT_EQ(Eval("FrameWork.Counted.Count(2, 'extra', nil)").AsInteger(), 203);
    EXPECT_EQ(Eval("FrameWork.Shape.New():Count()").AsInteger(), 1) << "the object counts";
    EXPECT_EQ(Eval("FrameWork.Shape.New():Count(nil, nil)").AsInteger(), 3);
}

TEST_F(BinderTest, EnumsByNumberAndName) {
    EXPECT_EQ(Eval("FrameWork.Tint.Blue").AsInteger(), 4);
    // An enum parameter accepts the number or the registered name, so 2 and 'Green' reach the same
    // branch. A name that was not registered is an error, not a default.
    EXPECT_EQ(Eval("FrameWork.Calc.TintName(FrameWork.Tint.Green)").AsString(), "green");
    EXPECT_EQ(Eval("FrameWork.Calc.TintName('Green')").AsString(), "green");
    EXPECT_THROW(Run("FrameWork.Calc.TintName('Purple')"), ScriptError);
}

TEST_F(BinderTest, NativeExceptionIsALuaErrorThatPcallCatches) {
    auto out = Run(R"(
        local ok, err = pcall(FrameWork.Calc.Throw)
        return ok, err
    )");
    EXPECT_FALSE(out.at(0).AsBool());
    // The exception's what() text is kept and prefixed with the full registered path of the
    // function.
    EXPECT_NE(out.at(1).AsString().find("Failed to call 'FrameWork.Calc.Throw': native failure"),
              std::string::npos)
        << out.at(1).AsString();
    EXPECT_TRUE(errors.empty());  // caught by the script, nothing to report
}

TEST_F(BinderTest, BadArgumentsAreWordedWithTheFunction) {
    // select(2, ...) drops the false that pcall returns first, leaving the error text as the first
    // result.
    auto out = Run("return select(2, pcall(FrameWork.Calc.Add, 'x'))");
    EXPECT_NE(
        out.at(0).AsString().find("bad argument #1 to 'FrameWork.Calc.Add' (number expected, got string)"),
        std::string::npos)
        << out.at(0).AsString();
    // Kind is fetched as a plain function and called with 5 where the object belongs. A wrong self
    // is worded separately from the numbered arguments.
    out = Run("local s = FrameWork.Shape.New() return select(2, pcall(s.Kind, 5))");
    EXPECT_NE(out.at(0).AsString().find("bad self to 'FrameWork.Shape.Kind'"), std::string::npos)
        << out.at(0).AsString();
}

TEST_F(BinderTest, DestroyedObjectInAndOut) {
    auto shape = std::make_shared<Shape>();
    Run("function keep(s) held = s end");
    state->CallFunction("keep", {Value::Object(shape)});
    // Both the test and the script still hold the shape, so what follows depends on the flag alone
    // and not on lifetime.
    shape->Destroy();
    // In: a destroyed object reads as null, and a call on it fails clearly.
    EXPECT_TRUE(Eval("FrameWork.Calc.IsNull(held)").AsBool());
    EXPECT_TRUE(Eval("FrameWork.Calc.Echo(held) == nil").AsBool());
    auto out = Run("return select(2, pcall(function() return held:Kind() end))");
    EXPECT_NE(out.at(0).AsString().find("attempt to use a destroyed Shape"), std::string::npos)
        << out.at(0).AsString();
    // Out: pushing it again gives nil.
    auto again = state->CallFunction("keep", {Value::Object(shape)});
    // The second keep has overwritten held, and a userdata never equals nil in Lua, so the
    // argument itself must have arrived as nil.
    EXPECT_TRUE(Eval("held == nil").AsBool());
}

TEST_F(BinderTest, WeakReferencesSeeTheNativeSideGo) {
    auto shape = std::make_shared<Shape>();
    Shape* raw = shape.get();
    // Returning a reference gives Lua no ownership. The lambda holds a bare pointer, so Ref must
    // not be called again once the shape is gone.
    Module(*state, "FrameWork").Class<Shape>("Shape").StaticMethod("Ref", [raw]() -> Shape& { return *raw; });
    Run("weak = FrameWork.Shape.Ref()");
    EXPECT_EQ(Eval("weak:Kind()").AsString(), "shape");
    // Drops the last owner. The script's value must neither have kept the shape alive nor reach
    // into freed memory, and it fails with the same wording as a destroyed object.
    shape.reset();
    auto out = Run("return select(2, pcall(function() return weak:Kind() end))");
    EXPECT_NE(out.at(0).AsString().find("attempt to use a destroyed Shape"), std::string::npos);
}

struct Inner {
    int Id() const { return 1; }
};
// The address alone cannot tell an Outer from its Inner; the type has to be part of an object's
// identity. The two Id results differ so that a mix-up shows.
struct Outer {
    Inner inner;  // at the owner's own address
    int Id() const { return 2; }
};

TEST_F(BinderTest, AnOwnerAndItsFirstMemberStayTwoObjects) {
    Module(*state, "FrameWork").Class<Inner>("Inner").Method("Id", &Inner::Id);
    Module(*state, "FrameWork").Class<Outer>("Outer").Method("Id", &Outer::Id);
    auto outer = std::make_shared<Outer>();
    // The aliasing constructor makes a pointer to the member that shares ownership with the whole,
    // so both pointers have the same address and the same control block. Looking up userdata by
    // address alone would return one value for both.
    std::shared_ptr<Inner> inner(outer, &outer->inner);
    Run("function pair(a, b) return a:Id(), b:Id(), rawequal(a, b) end");
    auto out = state->CallFunction("pair", {Value::Object(outer), Value::Object(inner)});
    EXPECT_EQ(out->at(0).AsInteger(), 2);
    EXPECT_EQ(out->at(1).AsInteger(), 1);
    EXPECT_FALSE(out->at(2).AsBool());
}

TEST_F(BinderTest, RegisteredNamesAreListed) {
    const auto& names = state->RegisteredNames();
    // The list holds classes and enum values as well as members, and also the New that registering
    // a constructor adds.
    for (const char* name :
         {"FrameWork.Shape", "FrameWork.Shape.Kind", "FrameWork.Shape.Sides", "FrameWork.Square.Area",
          "FrameWork.Tint.Blue", "FrameWork.Calc.Pick", "FrameWork.Shape.New"})
        EXPECT_TRUE(names.count(name)) << name;
    EXPECT_FALSE(names.count("Array.Length"));
}

}  // namespace
}  // namespace luab::test
