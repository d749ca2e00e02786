/*
 * Checks that names bound through Module reach the right C++ members: singletons by reference or
 * by pointer, static functions and variables, overloads, accessor pairs and inherited members. The
 * fixture registers everything under FrameWork in a fresh state for each test, and the tests then
 * call from Lua and compare both sides. The singleton instances and static variables belong to the
 * process, not to the state, so tests set the values they depend on first.
 */
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "platform/lua/Module.h"

namespace luab::test {
namespace {

// A process-wide object reached by reference, with a base of its own.
class Counter {
public:
    virtual ~Counter() = default;
    int Add(int by) { return total += by; }
    int total = 0;
};

class Registry : public Counter {
public:
    static Registry& Instance() {
        // Built on the first call and kept until the process ends, so changes made by one test
        // remain visible to later ones in the same run.
        static Registry instance;
        return instance;
    }
    std::string Name() const { return name; }
    std::string name = "registry";
    // An atomic cannot be copied, so the property binding has to load and store its value instead.
    std::atomic<bool> open{false};
};

// One reached by pointer, which may be missing.
class Service {
public:
    static Service* Instance() { return current; }
    int Twice(int value) const { return value * 2; }
    static inline Service* current = nullptr;
};

struct Paths {
    static std::string Temp() { return "temp"; }
    static std::string Temp(std::string_view tag) { return "temp/" + std::string(tag); }
    std::string Join(const std::string& a) const { return a + "/"; }
    std::string Join(const std::string& a, const std::string& b) const { return a + "/" + b; }
};

class Box : public std::enable_shared_from_this<Box> {
public:
    int Size() const { return m_size; }
    // Getter and setter share one name and differ only in signature; the binder has to pick each
    // from the overload set.
    void Size(int size) { m_size = size; }
    const std::string& Label() { return m_label; }
    void Label(std::string label) { m_label = std::move(label); }

private:
    int m_size = 1;
    std::string m_label = "box";
};

struct Limits {
    static inline std::atomic<int> Retry{3};
    static inline std::string Label = "limits";
};

class Manager : public std::enable_shared_from_this<Manager> {
public:
    virtual ~Manager() = default;
    void Register(const std::string& name) { registered += name + ";"; }
    // Each name is stored with a closing ';', so after Register("a") the text is "a;" and a search
    // for "b;" finds nothing.
    bool Has(const std::string& name) const { return registered.find(name + ";") != std::string::npos; }
    std::string registered;
    std::atomic<uint64_t> length{0};
};
class SceneLike : public Manager {};

struct ForwardingBinderTest : StateFixture {
    ForwardingBinderTest() {
        Module fw(*state, "FrameWork");
        // Add and total are declared in Counter but bound here on Registry, so the binder must
        // accept members of a base class.
        fw.Singleton<Registry>("Registry")
            .Method("Name", &Registry::Name)
            .Method("Add", &Counter::Add)
            .Property("name", &Registry::name)
            .Property("open", &Registry::open)
            .Property("total", &Counter::total);
        fw.Singleton<Service>("Service").Method("Twice", &Service::Twice);
        // The address of an overloaded function is ambiguous by itself, so Overload names the
        // signature wanted. Both versions of Temp then share one Lua name, and the arguments of
        // the call decide between them.
        fw.StaticClass("Paths")
            .StaticMethod("Temp", Overload<std::string()>(&Paths::Temp))
            .StaticMethod("Temp", Overload<std::string(std::string_view)>(&Paths::Temp))
            .StaticVariable("Retry", &Limits::Retry)
            .StaticVariable("Label", &Limits::Label);
        fw.Class<Paths>("PathObject")
            .Constructor<>()
            .Method("Join", Overload<std::string(const std::string&) const>(&Paths::Join))
            .Method("Join",
                    Overload<std::string(const std::string&, const std::string&) const>(&Paths::Join));
        // The same member name is passed twice: the first argument resolves to the getter and the
        // second to the setter.
        fw.Class<Box>("Box")
            .Constructor<>()
            .Property("Size", &Box::Size, &Box::Size)
            .Property("Label", &Box::Label, &Box::Label);
        // Only the derived class binds the base's members: their names stay on it.
        fw.Class<SceneLike>("SceneLike")
            .Constructor<>()
            .Method("Register", &Manager::Register)
            .Method("Has", &Manager::Has)
            .Property("length", &Manager::length);
    }
};

TEST_F(ForwardingBinderTest, SingletonMembersForwardToTheInstance) {
    // Add returns the running total, so the sums below hold only when the shared instance starts
    // from zero.
    Registry::Instance().total = 0;
    EXPECT_EQ(Eval("FrameWork.Registry.Name()").AsString(), "registry");
    // The two calls return 2 and 5, which add up to 7, while the instance itself ends at 5.
    EXPECT_EQ(Eval("FrameWork.Registry.Add(2) + FrameWork.Registry.Add(3)").AsInteger(), 7);
    EXPECT_EQ(Registry::Instance().total, 5);
    Run("FrameWork.Registry.name = 'renamed' FrameWork.Registry.open = true FrameWork.Registry.total = 40");
    EXPECT_EQ(Registry::Instance().name, "renamed");
    EXPECT_TRUE(Registry::Instance().open.load());
    EXPECT_EQ(Eval("FrameWork.Registry.total").AsInteger(), 40);
    EXPECT_TRUE(Eval("FrameWork.Registry.open").AsBool());

    // Through a pointer: a missing instance is a Lua error, then calls go through.
    Service::current = nullptr;
    // pcall turns the error into two results, false and the message, so the test can look at both.
    auto failed = Run("return pcall(FrameWork.Service.Twice, 2)");
    EXPECT_FALSE(failed.at(0).AsBool());
    EXPECT_NE(failed.at(1).AsString().find("no instance"), std::string::npos) << failed.at(1).AsString();
    Service service;
    Service::current = &service;
    EXPECT_EQ(Eval("FrameWork.Service.Twice(21)").AsInteger(), 42);
    // The pointer refers to a local object and must be cleared before that object goes out of
    // scope.
    Service::current = nullptr;
}

TEST_F(ForwardingBinderTest, OverloadsPickedBySignatureAccessorPairsAndAtomicVariables) {
    EXPECT_EQ(Eval("FrameWork.Paths.Temp()").AsString(), "temp");
    EXPECT_EQ(Eval("FrameWork.Paths.Temp('a')").AsString(), "temp/a");
    EXPECT_EQ(Eval("FrameWork.PathObject.New():Join('a')").AsString(), "a/");
    EXPECT_EQ(Eval("FrameWork.PathObject.New():Join('a', 'b')").AsString(), "a/b");

    // Each assignment reads through the getter and writes through the setter: 1 + 4 gives 5, and
    // "box" becomes "box!".
    Run("b = FrameWork.Box.New() b.Size = b.Size + 4 b.Label = b.Label .. '!'");
    EXPECT_EQ(Eval("b.Size").AsInteger(), 5);
    EXPECT_EQ(Eval("b.Label").AsString(), "box!");

    // The static outlives a single test, so it is set here before Lua reads it.
    Limits::Retry = 3;
    EXPECT_EQ(Eval("FrameWork.Paths.Retry").AsInteger(), 3);
    Run("FrameWork.Paths.Retry = 9 FrameWork.Paths.Label = 'set'");
    EXPECT_EQ(Limits::Retry.load(), 9);
    EXPECT_EQ(Limits::Label, "set");
}

TEST_F(ForwardingBinderTest, ABasesMembersBindOnTheDerivedClassOnly) {
    Run("s = FrameWork.SceneLike.New() s:Register('a') s.length = 12");
    EXPECT_TRUE(Eval("s:Has('a')").AsBool());
    EXPECT_FALSE(Eval("s:Has('b')").AsBool());
    EXPECT_EQ(Eval("s.length").AsInteger(), 12);
    const auto& names = state->RegisteredNames();
    EXPECT_TRUE(names.count("FrameWork.SceneLike.Register"));
    // No registered name may mention the base class, since binding its members on SceneLike must
    // not publish Manager itself.
    for (const auto& name : names) EXPECT_EQ(name.find("Manager"), std::string::npos) << name;
}

}  // namespace
}  // namespace luab::test
