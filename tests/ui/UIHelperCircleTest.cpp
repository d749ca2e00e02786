// The tag-counted loading circle: a real window of the scripts' window
// manager, opened once, shown while any tag is counted, with its time-out
// timers on the window's Lua instance.
#include <algorithm>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "ui/UIHelper.h"

namespace uitest {
namespace {

using FrameWork::UIHelper;
using Lines = std::vector<std::string>;

// The circle's class records its timer calls; the manager opens it bound to
// that class, unless `OpenAnswer` says to answer something else.
constexpr const char* kCircle = R"(
Circle = Class('Circle')
function Circle:AddTimeOutTimer(tag, action, timeout) Rec('Add', tag, type(action), timeout); LastAction = action end
function Circle:RemoveTimeOutTimer(tag) Rec('Remove', tag) end
OpenAnswer = nil
function uiManager:OpenWndByName(view)
    Rec('OpenWndByName', self, view)
    if OpenAnswer == 'nothing' then return nil end
    if OpenAnswer == 'table' then return {} end
    if OpenAnswer == 'error' then error('no circle today') end
    local w = Spawner.Spawn(view, nil)
    if w then w:Create(0, view, OpenAnswer == 'unbound' and '' or 'Circle', nil); w:InitDepthInfo() end
    return w
end
)";

class UIHelperCircleTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        UIHelper::ResetCircleView();
        templates[UIHelper::LoadingCircleViewName] = PanelWindow(
            UIHelper::LoadingCircleViewName, {0}, static_cast<int>(FrameWork::UILayer::Layer::LoadingLayer));
        state->DoString(kCircle);
    }
    void TearDown() override {
        UIHelper::ResetCircleView();
        WindowFixture::TearDown();
    }
    void Run(const std::string& code) { state->DoString(code); }
    static void Show(const std::string& tag) { UIHelper::ShowHideCircleView(true, tag, false, nullptr, 15); }
    static void Hide(const std::string& tag) { UIHelper::ShowHideCircleView(false, tag, false, nullptr, 15); }
    // The manager's and the circle's calls that matter here: the window's own
    // protocol calls and the manager's bookkeeping of shown windows left out.
    Lines Calls() {
        Lines out;
        for (const auto& line : TakeLog()) {
            const bool protocol = line.rfind("Circle.", 0) == 0 || line.rfind("Internal", 0) == 0 ||
                                  line.find("EscWnd") != std::string::npos;
            if (!protocol) out.push_back(line);
        }
        return out;
    }
    bool Recorded(const std::string& what, const std::string& detail) {
        for (const auto& r : driver.Host().Records().OfKind("ui"))
            if (r.what == what && r.detail == detail) return true;
        return false;
    }
    static bool WindowShown() {
        auto window = UIHelper::LoadingCircleView();
        return window && window->IsWndActive();
    }
};

TEST_F(UIHelperCircleTest, TagsAreCountedAndTheWindowFollowsThem) {
    Show("A");
    Show("A");
    Hide("A");
    EXPECT_TRUE(UIHelper::CircleViewShown());
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(UIHelper::CircleViewCount("A"), 1);
    Hide("A");
    EXPECT_FALSE(UIHelper::CircleViewShown());
    EXPECT_FALSE(WindowShown());
    EXPECT_EQ(UIHelper::CircleViewCount("A"), 0);
    Hide("Z");  // absent: nothing changes
    EXPECT_FALSE(WindowShown());
    Show("A");
    Show("B");
    Hide("A");
    EXPECT_TRUE(WindowShown());
    EXPECT_EQ(UIHelper::CircleViewCount("B"), 1);

    // One window for all of it, opened through the manager with nil first,
    // and the records the scene switcher's tests read.
    const Lines log = Calls();
    EXPECT_EQ(std::count(log.begin(), log.end(), "OpenWndByName nil LoadingCircleView"), 1);
    EXPECT_TRUE(Recorded("ShowHideCircleView", "hide:Z"));
    EXPECT_TRUE(Recorded("LoadingCircleView", "shown"));
    EXPECT_TRUE(Recorded("LoadingCircleView", "hidden"));
}

TEST_F(UIHelperCircleTest, TimersGoToTheWindowsInstanceAndAHideRunsTheActionAtOnce) {
    Run(R"(
        UIHelper.ShowHideCircleView(true, 'A')
        UIHelper.ShowHideCircleView(true, 'B', true, function() Rec('timed out B') end, 3)
        UIHelper.ShowHideCircleView(true, 'C', false)
        LastAction()
        UIHelper.ShowHideCircleView(false, 'A', true, function() Rec('action A') end)
        UIHelper.ShowHideCircleView(false, 'B', false, function() Rec('never') end)
        UIHelper.ShowHideCircleView(false, 'Z', true, function() Rec('not held') end)
    )");
    EXPECT_EQ(Calls(), (Lines{"OpenWndByName nil LoadingCircleView", "Add A nil 15", "Add B function 3",
                              "timed out B", "Remove A", "action A", "Remove B"}));
    EXPECT_TRUE(WindowShown());  // C is still counted
}

TEST_F(UIHelperCircleTest, BeforeTheVMStartsNothingHappens) {
    FrameWork::WindowLua::UseState(nullptr);
    Show("A");
    EXPECT_EQ(UIHelper::CircleViewCount("A"), 0);
    EXPECT_FALSE(UIHelper::CircleViewShown());
    EXPECT_FALSE(UIHelper::LoadingCircleView());
    EXPECT_TRUE(Recorded("ShowHideCircleView", "show:A"));
}

TEST_F(UIHelperCircleTest, AfterASoftRestartTheOldWindowIsClosedAndANewOneOpens) {
    Show("A");
    auto first = UIHelper::LoadingCircleView();
    ASSERT_TRUE(first);
    TakeLog();

    // A new VM: the window's instance belonged to the old one.
    FrameWork::WindowLua::UseState(nullptr);
    state = std::make_unique<luab::State>();
    luab::RegisterHostBindings(*state);
    uikit::RegisterUikitBindings(*state);
    FrameWork::RegisterUIBindings(*state);
    luab::Module(*state).StaticClass("Spawner").StaticMethod(
        "Spawn", [this](const std::string& path, std::shared_ptr<host::Transform> parent) {
            return Spawn(path, parent ? parent->Owner() : nullptr);
        });
    state->DoString(kRecorder);
    state->DoString(kClasses);
    state->DoString(kCircle);
    FrameWork::WindowLua::UseState(state.get());
    ASSERT_FALSE(first->LuaInstance.IsPresent());

    Hide("A");  // the tag went with the old window
    EXPECT_EQ(Calls(), (Lines{"CloseWnd nil LoadingCircleView"}));
    EXPECT_FALSE(UIHelper::LoadingCircleView());
    EXPECT_FALSE(UIHelper::CircleViewShown());

    Show("B");
    auto second = UIHelper::LoadingCircleView();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->LuaInstance.IsPresent());
    EXPECT_EQ(UIHelper::CircleViewCount("B"), 1);
    EXPECT_EQ(UIHelper::CircleViewCount("A"), 0);
}

TEST_F(UIHelperCircleTest, AForcedHideForgetsTheTagsAndKeepsTheWindow) {
    UIHelper::ForceHideCircleView();  // nothing held: nothing to do
    EXPECT_FALSE(UIHelper::LoadingCircleView());
    Show("A");
    Show("B");
    auto window = UIHelper::LoadingCircleView();
    UIHelper::ForceHideCircleView();
    EXPECT_FALSE(WindowShown());
    EXPECT_FALSE(UIHelper::CircleViewShown());
    EXPECT_EQ(UIHelper::CircleViewCount("A"), 0);
    EXPECT_EQ(UIHelper::LoadingCircleView(), window);
    TakeLog();
    Show("C");  // the held window shows again, no second open
    EXPECT_TRUE(WindowShown());
    for (const auto& line : Calls()) EXPECT_EQ(line.find("OpenWndByName"), std::string::npos) << line;
}

// A failed open (nothing, a script error), an answer that is no window or a
// window without instance:
// nothing to call timers on, but the tags are still counted.
TEST_F(UIHelperCircleTest, WithoutABoundWindowTimersAreSkippedAndTagsStillCount) {
    for (const char* answer : {"nothing", "table", "error", "unbound"}) {
        UIHelper::ResetCircleView();
        Run(std::string("OpenAnswer = '") + answer + "'");
        TakeLog();
        UIHelper::ShowHideCircleView(
            true, "A", true, [] {}, 15);
        EXPECT_EQ(UIHelper::CircleViewCount("A"), 1) << answer;
        EXPECT_TRUE(UIHelper::CircleViewShown()) << answer;
        const Lines log = Calls();
        for (const auto& line : log) EXPECT_EQ(line.rfind("Add", 0), std::string::npos) << answer;
        if (std::string(answer) == "error")
            EXPECT_EQ(HostLogCount("Failed to call 'uiManager.OpenWndByName' for the loading circle"), 1u);
        else
            EXPECT_EQ(scriptErrors, Lines{}) << answer;
        scriptErrors.clear();
        if (std::string(answer) == "unbound") {
            // An unbound window counts as one whose instance is gone: the
            // next call closes it.
            UIHelper::ShowHideCircleView(false, "A", true, nullptr, 15);
            EXPECT_EQ(Calls(), (Lines{"CloseWnd nil LoadingCircleView"}));
        } else {
            EXPECT_FALSE(UIHelper::LoadingCircleView()) << answer;
        }
    }
}

TEST_F(UIHelperCircleTest, AnArgumentOfTheWrongTypeIsAScriptErrorNamingTheOperation) {
    EXPECT_THROW(
        {
            try {
                Run("UIHelper.ShowHideCircleView('yes', {})");
            } catch (const luab::ScriptError& e) {
                EXPECT_NE(e.Message().find("ShowHideCircleView"), std::string::npos) << e.Message();
                throw;
            }
        },
        luab::ScriptError);
    EXPECT_EQ(UIHelper::CircleViewCount("yes"), 0);
}

}  // namespace
}  // namespace uitest
