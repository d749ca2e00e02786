// Windows bound to Lua classes: the order of the protocol calls, failed
// bindings, teardown and children.
#include <gtest/gtest.h>

#include <algorithm>

#include <lua.hpp>

#include "WindowFixture.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIPanel.h"

namespace uitest {
namespace {

using FrameWork::UIBase;
using FrameWork::UIPanelBase;
using Lines = std::vector<std::string>;

// A window whose template holds a bound child, an inactive bound child and
// a child with no class.
nlohmann::json WindowWithChildren() {
    // A is active in itself, so showing the inactive root activates it too, while B stays off. The
    // LuaParam values end up in the instance names, Child/a and Child/b, which tells their log
    // lines apart.
    return {{"name", "Win"},
            {"components", {{{"type", "UIPanelBase"}}, {{"type", "UIPanel"}}}},
            {"children",
             {{{"name", "A"},
               {"components", {{{"type", "UIBase"}, {"BindLuaClassName", "Child"}, {"LuaParam", "a"}}}}},
              {{"name", "B"},
               {"active", false},
               {"components", {{{"type", "UIBase"}, {"BindLuaClassName", "Child"}, {"LuaParam", "b"}}}}},
              {{"name", "C"}, {"components", {{{"type", "UIBase"}}}}}}}};
}

size_t CountOf(const Lines& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

class WindowProtocolTest : public WindowFixture {
protected:
    // The tag is pasted into Lua source between single quotes, so it must not hold a quote or a
    // backslash.
    luab::Value Table(const std::string& tag) {
        return state->DoString("return {tag = '" + tag + "'}").at(0);
    }
};

TEST_F(WindowProtocolTest, OpeningBindsTheWindowThenItsChildrenAndShowingDrivesTheProtocol) {
    auto win = Instantiate(WindowWithChildren());
    ASSERT_TRUE(win);
    // Create binds the children after the window, inactive ones included. The table goes to the
    // window alone; the children get the parameters from their template. The last logged value is
    // false because this path passes no waiter.
    win->Create(1, "WinView", "Win", Table("p"));
    EXPECT_EQ(TakeLog(),
              (Lines{"Win.new true table:p false", "Child.new true a false", "Child.new true b false"}));
    ASSERT_EQ(win->ChildrenPreCreated().size(), 3u) << "the child without a class is collected too";
    EXPECT_FALSE(win->ChildrenPreCreated()[2]->IsBound());

    win->Show();
    // Only active objects take part: B is bound but has no line here. Each component gets Awake
    // and then OnShow, the window before its child. Awake is not repeated when the window is shown
    // again further down.
    EXPECT_EQ(TakeLog(), (Lines{"Win.Awake", "Win.OnShow", "Child/a.Awake", "Child/a.OnShow"}));
    driver.PumpFrames(3);
    const Lines later = TakeLog();
    EXPECT_EQ(CountOf(later, "Win.Start"), 1u);
    EXPECT_EQ(CountOf(later, "Win.FirstCallFixedUpdate"), 1u);
    EXPECT_EQ(CountOf(later, "Child/a.FirstCallFixedUpdate"), 1u);

    win->Hide();
    win->Show();
    EXPECT_EQ(TakeLog(), (Lines{"Win.OnHide", "Child/a.OnHide", "Win.OnShow", "Child/a.OnShow"}));
    driver.Host().SetFocus(false);
    driver.Host().SetPaused(true);
    const Lines notices = TakeLog();
    EXPECT_EQ(CountOf(notices, "Win.OnApplicationFocus false"), 1u);
    EXPECT_EQ(CountOf(notices, "Win.OnApplicationPause true"), 1u);
}

TEST_F(WindowProtocolTest, AParamOfNoneReachesNewAsNil) {
    auto win = Instantiate(WindowWithChildren());
    win->BindLua("Win", luab::Value());
    EXPECT_EQ(TakeLog(), (Lines{"Win.new true nil false"}));
}

TEST_F(WindowProtocolTest, FailedBindingsLeaveTheComponentAsItWasAndSilent) {
    // No name, a class without new, a new that raises, and a dotted path that leads nowhere.
    // LogSize adds up the host's log, the framework's log and the script errors, so an unchanged
    // sum means silence in all three.
    for (const char* name : {"", "NoNew", "Raises", "Missing.Class"}) {
        SCOPED_TRACE(name);
        auto win = Instantiate(PanelWindow("W", {0}, 0));
        const size_t logBefore = LogSize();
        win->BindLua(name, luab::Value());
        EXPECT_FALSE(win->IsBound());
        win->Show();
        EXPECT_TRUE(TakeLog().empty());
        EXPECT_EQ(LogSize(), logBefore) << "nothing is reported";

        // Bound earlier: the earlier instance stays.
        auto bound = Instantiate(PanelWindow("V", {0}, 0));
        bound->BindLua("Win", luab::Value());
        bound->BindLua(name, luab::Value());
        // Drops the Win.new line. Had the failed attempt cleared the binding, Show would log
        // nothing.
        TakeLog();
        bound->Show();
        EXPECT_EQ(TakeLog(), (Lines{"Win.Awake", "Win.OnShow"}));
    }
}

TEST_F(WindowProtocolTest, ASecondBindingReplacesTheInstanceWithoutDestroy) {
    auto win = Instantiate(PanelWindow("W", {0}, 0));
    win->BindLua("Win", luab::Value());
    const luab::Ref first = win->LuaInstance;
    win->BindLua("Child", luab::Value());
    // No Win.Destroy stands between the two lines: the first instance is not told that it was
    // replaced.
    EXPECT_EQ(TakeLog(), (Lines{"Win.new true nil false", "Child.new true nil false"}));
    EXPECT_NE(win->LuaInstance, first);
    win->Show();
    EXPECT_EQ(TakeLog(), (Lines{"Child.Awake", "Child.OnShow"}));
}

TEST_F(WindowProtocolTest, MissingFunctionsAreSkippedAndErrorsReachTheHostsLog) {
    auto quiet = Instantiate(PanelWindow("Q", {0}, 0));
    quiet->BindLua("Quiet", luab::Value());
    // Quiet returns an empty table, so it has none of the protocol functions; showing, two frames
    // and hiding must pass without a log line or a script error.
    const size_t logBefore = LogSize();
    quiet->Show();
    driver.PumpFrames(2);
    quiet->Hide();
    EXPECT_EQ(LogSize(), logBefore);

    auto loud = Instantiate(PanelWindow("L", {0}, 0));
    loud->BindLua("Loud", luab::Value());
    loud->Show();
    EXPECT_EQ(HostLogCount("OnShow failed"), 1u);
    EXPECT_TRUE(loud->Object()->ActiveSelf()) << "nothing is rolled back";
}

TEST_F(WindowProtocolTest, AProtocolFunctionIsFoundWhereverIndexingTheInstanceFindsIt) {
    // The classes differ in where OnShow is found: on the instance, behind tables, behind an
    // __index function, or behind both. Deep wraps its table 50 times and the instance adds one
    // more, so the lookup takes 51 steps and still has to succeed. Looped has no end, so Lua stops
    // the lookup with an error. OnlyOnShow answers nil for the other protocol functions, which are
    // then skipped.
    state->DoString(R"(
local function Shown(tag) return function() Rec(tag) end end
Direct = {new = function() return {OnShow = Shown('direct')} end}
local deep = {OnShow = Shown('deep')}
for i = 1, 50 do deep = setmetatable({}, {__index = deep}) end
Deep = {new = function() return setmetatable({}, {__index = deep}) end}
local function OnlyOnShow(tag) return function(t, k) if k == 'OnShow' then return Shown(tag) end end end
ByFunction = {new = function() return setmetatable({}, {__index = OnlyOnShow('function')}) end}
Mixed = {new = function()
    return setmetatable({}, {__index = setmetatable({}, {__index = OnlyOnShow('mixed')})})
end}
Looped = {new = function()
    local a, b = {}, {}
    setmetatable(a, {__index = b})
    setmetatable(b, {__index = a})
    return a
end}
Text = {new = function() return 'text' end}
Number = {new = function() return 7 end}
)");
    struct Case {
        const char* className;
        Lines shown;
        const char* error;  // in the host's log; null: none
    };
    // new may return something other than a table and the window still counts as bound. A string
    // is indexed through the string metatable, so a missing function is merely nil; a number has
    // no metatable by default, so the lookup itself raises.
    const Case cases[] = {
        {"Direct", {"direct"}, nullptr},       {"Deep", {"deep"}, nullptr},
        {"ByFunction", {"function"}, nullptr}, {"Mixed", {"mixed"}, nullptr},
        {"Looped", {}, "loop in gettable"},    {"Text", {}, nullptr},
        {"Number", {}, "attempt to index"},
    };
    lua_State* L = state->L();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        auto win = Instantiate(PanelWindow(c.className, {0}, 0));
        win->BindLua(c.className, luab::Value());
        ASSERT_TRUE(win->IsBound());
        const int top = lua_gettop(L);
        const size_t logBefore = LogSize();
        win->Show();
        EXPECT_EQ(TakeLog(), c.shown);
        EXPECT_EQ(lua_gettop(L), top) << "the stack is left as it was";
        // Show looks up more than one protocol function, so a broken instance may be reported
        // repeatedly; only the presence of the error is checked.
        if (c.error)
            EXPECT_GT(HostLogCount(c.error), 0u);
        else
            EXPECT_EQ(LogSize(), logBefore);
    }
}

TEST_F(WindowProtocolTest, AsynchronousBindingEndsWhenTheClassCompletesItsWaiter) {
    auto win = Instantiate(PanelWindow("W", {0}, 0));
    win->Object()->SetActive(true);
    bool done = false;
    // The lambda must not capture: the closure is a temporary that is gone once this statement
    // ends, while the coroutine goes on. Parameters live in the coroutine frame, so w keeps the
    // window alive; flag is a reference and needs its variable to outlive the routine.
    win->StartRoutine([](std::shared_ptr<UIPanelBase> w, bool& flag) -> host::Routine {
        co_await w->CreateAsy(3, "Slow", "Slow", luab::Value());
        flag = true;
    }(win, done));
    // Slow stores its waiter in SlowWaiter and leaves it open, so the frames pass without ending
    // the routine. ViewID is already set by then and does not wait for the binding.
    driver.PumpFrames(3);
    EXPECT_FALSE(done);
    EXPECT_EQ(win->ViewID, 3);
    state->DoString("SlowWaiter.Complete = true");
    driver.PumpFrames(2);
    EXPECT_TRUE(done);

    // Nothing bound: nothing could complete it, so it ends at once.
    bool ended = false;
    win->StartRoutine([](std::shared_ptr<UIPanelBase> w, bool& flag) -> host::Routine {
        co_await w->BindLuaAsy("NoNew", luab::Value());
        flag = true;
    }(win, ended));
    // No frame is pumped: the routine runs inside StartRoutine until it has to wait, and here it
    // does not. The failed class is logged once, whereas BindLua stays silent about it.
    EXPECT_TRUE(ended);
    EXPECT_EQ(HostLogCount("NoNew"), 1u);
}

TEST_F(WindowProtocolTest, CreateAsyBindsTheWindowOnly) {
    auto win = Instantiate(WindowWithChildren());
    win->Object()->SetActive(true);
    // The last logged value is now true, because new receives a waiter. The children are neither
    // bound nor collected, unlike with Create.
    win->StartRoutine(win->CreateAsy(1, "WinView", "Win", luab::Value()));
    EXPECT_EQ(TakeLog(), (Lines{"Win.new true nil true"}));
    EXPECT_TRUE(win->ChildrenPreCreated().empty());
}

TEST_F(WindowProtocolTest, DestroyReleasesTheWindowThenItsChildrenAndReportsAddedOnes) {
    templates["ui/added"] = {{"name", "Added"}, {"components", {{{"type", "UIBase"}}}}};
    // AddChild looks up key 7, but the view's id comes from the record's ID field, hence 70 below.
    state->DoString(
        "Infos[7] = {ID = 70, ViewName = 'AddedView', ClassName = 'Child', ResPath = 'ui/added'}");
    auto win = Instantiate(WindowWithChildren());
    win->Create(1, "WinView", "Win", luab::Value());
    win->Show();
    auto added = win->AddChild(7, &win->transform(), luab::Value());
    ASSERT_TRUE(added);
    EXPECT_EQ(added->mCreateType, FrameWork::CreateType::Add);
    EXPECT_EQ(added->ViewID, 70);
    EXPECT_TRUE(added->Object()->ActiveSelf());
    EXPECT_EQ(HostLogCount("\"AddChild\""), 1u);
    EXPECT_EQ(HostLogCount("ui/added"), 1u);
    ASSERT_EQ(win->ChildrenDynamicAdd().size(), 1u);
    TakeLog();

    win->Destroy();
    // The window goes first, then its template children in reverse order. B gets its Destroy
    // although it was never shown. The child added later gets no Destroy call; the window only
    // logs that it was not removed.
    EXPECT_EQ(TakeLog(), (Lines{"Win.Destroy", "Child/b.Destroy", "Child/a.Destroy"}));
    EXPECT_EQ(HostLogCount("!!! ParentUI:WinView NoRemoved Child:AddedView Child"), 1u);
    win->Destroy();
    EXPECT_TRUE(TakeLog().empty());
    driver.PumpFrames(1);
    EXPECT_TRUE(win->Object()->IsDestroyed());
    const Lines afterwards = TakeLog();
    EXPECT_EQ(CountOf(afterwards, "Child.Destroy"), 0u) << "the added child goes with the hierarchy only";
    EXPECT_EQ(CountOf(afterwards, "Win.OnHide"), 0u) << "the final disable no longer reaches Lua";
}

TEST_F(WindowProtocolTest, ARaisingDestroyStillTearsTheWindowDown) {
    // Each test has a fresh VM, so the replacement affects this one alone. It logs nothing, which
    // is why Win.Destroy is absent from the list below.
    state->DoString("function Win:Destroy() error('Destroy failed') end");
    auto win = Instantiate(WindowWithChildren());
    win->Create(1, "WinView", "Win", luab::Value());
    TakeLog();
    // The error reaches the caller, yet the children still get their Destroy and the object is
    // gone after a frame.
    EXPECT_THROW(win->Destroy(), std::exception);
    EXPECT_TRUE(win->IsDestroyed());
    EXPECT_EQ(TakeLog(), (Lines{"Child/b.Destroy", "Child/a.Destroy"}));
    driver.PumpFrames(1);
    EXPECT_TRUE(win->Object()->IsDestroyed());
}

TEST_F(WindowProtocolTest, AddingChildrenThatCannotBeMadeRegistersNothing) {
    templates["ui/plain"] = {{"name", "Plain"}, {"components", {{{"type", "UIBase"}}}}};
    // Three failures: 6 has no record, 8 has no ResPath, and 9 names a path without a template.
    // The first two throw, with the failing function or field in the message; the last answers
    // null.
    state->DoString("Infos[8] = {ID = 8, ViewName = 'NoPath'}; Infos[9] = {ID = 9, ResPath = 'ui/none'}");
    auto win = Instantiate(PanelWindow("W", {0}, 0));
    win->Create(1, "W", "Win", luab::Value());
    try {
        win->AddChild(6, &win->transform(), luab::Value());
        ADD_FAILURE() << "no info for 6";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("GetUIInfo"), std::string::npos);
    }
    try {
        win->AddChild(8, &win->transform(), luab::Value());
        ADD_FAILURE() << "no ResPath";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("\"ResPath\""), std::string::npos);
    }
    EXPECT_EQ(win->AddChild(9, &win->transform(), luab::Value()), nullptr) << "LoadUIRes answered nil";
    // The template loads, but its component is a UIBase and not a WidgetBase. The call throws, and
    // the instance already placed under the window has to go, which is checked after a frame.
    EXPECT_THROW(win->AddChildWithResPath("ui/plain", &win->transform(), "Child", luab::Value()),
                 std::runtime_error);
    EXPECT_TRUE(win->ChildrenDynamicAdd().empty());
    driver.PumpFrames(1);
    EXPECT_EQ(win->transform().ChildCount(), 0u) << "the loaded non-widget was destroyed";
}

TEST_F(WindowProtocolTest, ChildrenByPathAreCreatedFromTheirTemplateAndRemovedOneByOne) {
    templates["ui/item"] = {{"name", "Item"},
                            {"components", {{{"type", "WidgetBase"}, {"BindLuaClassName", "Child"}}}}};
    auto win = Instantiate(PanelWindow("W", {0}, 0));
    win->Create(1, "W", "Win", luab::Value());
    win->Show();
    TakeLog();
    auto item = win->AddChild(std::string("ui/item"), &win->transform(), Table("t"));
    ASSERT_TRUE(item);
    // A path brings no record to take an id from, hence -1. The view name is that of the
    // template's object, Item, and not the path's item.
    EXPECT_EQ(item->ViewID, -1);
    EXPECT_EQ(item->ViewName, "Item");
    EXPECT_TRUE(item->Object()->ActiveInHierarchy());
    EXPECT_EQ(item->Object()->transform().Parent(), win->Object());
    EXPECT_TRUE(win->Object()->ActiveInHierarchy());
    auto widget = win->AddChildWithResPath("ui/item", &win->transform(), "Child", luab::Value());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->ViewName, "") << "no Create";
    widget->Reset();
    EXPECT_EQ(TakeLog(), (Lines{"LoadUIRes nil ui/item true", "Child.new true table:t false", "Child.Awake",
                                "Child.OnShow", "LoadUIRes nil ui/item true", "Child.new true nil false",
                                "Child.Awake", "Child.OnShow", "Child.OnReset"}));
    // OnHide comes before Destroy here, whereas destroying the whole window sends no OnHide. The
    // child leaves its parent at once, without a pumped frame.
    win->RemoveChild(item, true);
    EXPECT_EQ(TakeLog(), (Lines{"Child.OnHide", "Child.Destroy"}));
    EXPECT_EQ(win->ChildrenDynamicAdd().size(), 1u);
    EXPECT_EQ(item->Object()->transform().Parent(), nullptr);
}

TEST_F(WindowProtocolTest, ALuaCoroutineRunsOneFrameLaterUnlessTheWindowWentFirst) {
    state->DoString("function Tick(t) Rec('Tick', t.tag) end");
    const luab::Ref tick = state->GetFunction("Tick");
    struct Case {
        const char* name;
        int what;  // 0 keep, 1 deactivate, 2 destroy
        bool called;
    };
    for (const Case& c :
         {Case{"kept", 0, true}, Case{"deactivated", 1, false}, Case{"destroyed", 2, false}}) {
        SCOPED_TRACE(c.name);
        auto win = Instantiate(PanelWindow("W", {0}, 0));
        win->BindLua("Quiet", luab::Value());
        win->Show();
        // The call waits for a frame, and hiding or destroying the window in between cancels it.
        // Quiet logs nothing of its own, so a size of 1 after two frames also shows that Tick ran
        // just once.
        win->StartLuaCoroutine(tick, Table(c.name).AsRef());
        EXPECT_TRUE(TakeLog().empty());
        if (c.what == 1) win->Hide();
        if (c.what == 2) win->Destroy();
        driver.PumpFrames(2);
        EXPECT_EQ(TakeLog().size(), c.called ? 1u : 0u);
    }
}

TEST_F(WindowProtocolTest, AReferenceWhoseFirstEntryHasNoObjectAnswersNone) {
    const nlohmann::json tree = {
        {"name", "W"},
        {"components",
         {{{"type", "UIPanelBase"},
           {"RefObjects", {{{"key", "K"}, {"ref", "Gone"}}, {{"key", "K"}, {"ref", "X"}}}}}}},
        {"children", {{{"name", "X"}}}}};
    // The second K points to X, which does exist. The null shows that the search stops at the
    // first record with the key, even when that record holds nothing.
    auto win = Instantiate(tree);
    EXPECT_EQ(win->GetRefObject<host::SceneObject>("K"), nullptr);
}

// The template's references are the scripts' expItems: records they read,
// write and make, which the native lookup then answers by the same
// first-key rule; RefObjs is a plain list beside them.
TEST_F(WindowProtocolTest, TheScriptsReadWriteAndMakeTheWindowsReferences) {
    // A ref of "." is the window's own object, and a component name makes the record hold that
    // component, here the panel with depth 6. RefObjs takes both a record with a ref and a bare
    // name.
    const nlohmann::json tree = {
        {"name", "W"},
        {"components",
         {{{"type", "UIPanelBase"},
           {"RefObjects",
            {{{"key", "Area"}, {"ref", "Area"}}, {{"key", "Root"}, {"ref", "."}, {"component", "UIPanel"}}}},
           {"RefObjs", {{{"ref", "Area"}}, "Tip"}}},
          {{"type", "UIPanel"}, {"depth", 6}}}},
        {"children", {{{"name", "Area"}}, {{"name", "Tip"}}}}};
    auto win = Instantiate(tree);
    // Write changes items[1] first and then reuses it in the new list, so Area keeps its key but
    // now holds Tip. The list is replaced as a whole, and RefData(...) and RefData.New(...) both
    // make a record.
    state->DoString(R"(
        function Read(w)
            local items, refs = w.expItems, w.RefObjs
            return #items, items[1].key, items[1].comp.name, items[2].comp.depth == 6,
                   #w:GetRefData(), #refs, refs[1].name, refs[2].name
        end
        function Write(w, tip)
            local items = w.expItems
            items[1].comp = tip                       -- a record written in place
            w.expItems = {RefData('Gone', nil), RefData.New('Gone', tip), items[1]}
        end)");
    auto read = state->CallFunction("Read", {luab::Value::Object(win)});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 8u);
    EXPECT_EQ(read->at(0).AsInteger(), 2);
    EXPECT_EQ(read->at(1).AsString(), "Area");
    EXPECT_EQ(read->at(2).AsString(), "Area");
    EXPECT_TRUE(read->at(3).AsBool()) << "a component reference answers the component";
    EXPECT_EQ(read->at(4).AsInteger(), 2);
    EXPECT_EQ(read->at(5).AsInteger(), 2);
    EXPECT_EQ(read->at(6).AsString(), "Area");
    EXPECT_EQ(read->at(7).AsString(), "Tip");

    auto* tipObject = win->Object()->FindChild("Tip");
    ASSERT_TRUE(tipObject);
    auto tip = tipObject->shared_from_this();
    state->CallFunction("Write", {luab::Value::Object(win), luab::Value::Object(tip)});
    ASSERT_EQ(win->expItems.size(), 3u);
    EXPECT_EQ(win->GetRefObject<host::SceneObject>("Gone"), nullptr) << "the first record of a key decides";
    EXPECT_EQ(win->GetRefObject<host::SceneObject>("Area"), tip);
    // The record now holds an object and not a panel; asking for the wrong type throws instead of
    // answering null.
    EXPECT_THROW(win->GetRefObject<uikit::UIPanel>("Area"), std::runtime_error);
    EXPECT_EQ(win->GetRefObject<host::SceneObject>("Root"), nullptr)
        << "the template's Root entry was dropped";
}

TEST_F(WindowProtocolTest, AWindowOfAClosedVmSkipsItsCalls) {
    auto win = Instantiate(PanelWindow("W", {0}, 0));
    win->BindLua("Win", luab::Value());
    TakeLog();
    // The windows must lose the VM before it is closed, or they would call into a state that no
    // longer exists. TakeLog cannot be used from here on, because it runs in that VM.
    FrameWork::WindowLua::UseState(nullptr);
    state.reset();
    win->Show();
    win->Hide();
    win->Destroy();
    EXPECT_TRUE(win->IsDestroyed());
}

}  // namespace
}  // namespace uitest
