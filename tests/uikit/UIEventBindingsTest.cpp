// Scripts reach the event camera's switches and shared state and add and
// remove listener handlers by function.
#include <gtest/gtest.h>

#include <string>

#include "platform/lua/State.h"
#include "uikit/EventFixture.h"
#include "uikit/ScriptFixture.h"

namespace uikittest {
namespace {

class UIEventBindingsTest : public EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        StartToolkitScripts(state, d.Host());
    }
    // Runs a piece of Lua in the one state of the test and gives back what it returns. Names set
    // without "local", such as log, passes and pre, are therefore still there for later calls.
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }
    luab::State state;
};

TEST_F(UIEventBindingsTest, ScriptsHandleClicksAndReadTheSharedState) {
    auto camera = EventCamera("UICamera", 10, 1 << kSivrel);
    auto button = Widget("Button", {540, 960});
    Frame();
    // One click handler is added and removed again, so only the other may run. The names that
    // later scripts need are globals; pre in particular is kept because removal goes by the
    // function itself. Lua lists start at 1, so E.list[1] is the one event camera.
    Run(R"(
        E = uikit.UIEventCamera
        log = {}
        local listener = uikit.UIEventListener.Get(test.Get("Button"))
        first = function(go) log[#log + 1] = "first " .. go.name end
        listener:AddClick(first)
        listener:AddClick(function(go) log[#log + 1] = "second" end)
        listener:RemoveClick(first)
        listener:AddPress(function(go, down)
            log[#log + 1] = "press " .. tostring(down) .. " " .. E.currentTouchID
        end)
        pre = function() passes = (passes or 0) + 1 end
        E.AddPreEventProcessed(pre)
        E.SetEventFilter(function(go, name) return name ~= "OnSelect" end)
        E.list[1].useMouse = false
    )");
    // The switch set by the script is read on the C++ component, so the script works on the real
    // object and not on a copy.
    EXPECT_FALSE(camera->useMouse);
    d.Tap({540, 960});
    auto r = Run(R"(
        E.RemovePreEventProcessed(pre)
        local counted = passes
        return table.concat(log, ","), counted, E.selectedObject == nil, E.lastEventPosition.x,
               E.lastHit.collider == test.Get("Button"):GetComponent("BoxCollider"),
               E.GetRaycastGo(Vector3(540, 960, 0)) == test.Get("Button"), E.isOverUI,
               uikit.UIEventListener.Get(test.Get("Button")):CountClick(), E.current == E.list[1],
               uikit.ClickNotification.BasedOnDelta
    )");
    // The checks below index up to r[9], so the test has to stop here if fewer values came back.
    ASSERT_EQ(r.size(), 10u);
    // The removed handler is absent from the log, and both press messages carry touch id 0, the id
    // of the finger.
    EXPECT_EQ(r[0].AsString(), "press true 0,press false 0,second");
    // A tap takes two frames, one for the press and one for the release, and the handler runs once
    // in each.
    EXPECT_EQ(r[1].AsInteger(), 2);
    EXPECT_FALSE(r[2].AsBool());  // the pass selected it; the filter only dropped the message
    EXPECT_EQ(r[3].AsNumber(), 540);
    EXPECT_TRUE(r[4].AsBool());
    EXPECT_TRUE(r[5].AsBool());
    EXPECT_FALSE(r[6].AsBool());
    // Two click handlers were added and one removed.
    EXPECT_EQ(r[7].AsInteger(), 1);
    EXPECT_TRUE(r[8].AsBool());
    EXPECT_EQ(r[9].AsInteger(), 2);
    Frame();
    EXPECT_EQ(Run("return passes")[0].AsInteger(), 2);  // removed: runs no more
    EXPECT_NE(Run("return E.Dump()")[0].AsString().find("\"useMouse\":false"), std::string::npos);
}

}  // namespace
}  // namespace uikittest
