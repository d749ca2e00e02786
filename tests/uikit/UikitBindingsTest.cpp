/*
 * Checks that Lua scripts can drive widgets, sprites, panels and controls, and that values out of
 * range come back as Lua errors. Each test builds its objects in C++, runs a script that finds
 * them by name, and compares the returned values by position. Bad assignments are wrapped in
 * pcall, so the script goes on and returns false for them instead of failing as a whole.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UikitBindings.h"
#include "uikit/UikitFixture.h"

namespace uikittest {
namespace {

// Scripts reach the test's objects through test.Get(name).
class UikitBindingsTest : public UikitFixture {
protected:
    void SetUp() override {
        // The bindings and the test module are registered before Start(), so they are in place
        // when the first script runs.
        luab::RegisterHostBindings(state);
        host::RegisterGraphicsBindings(state);
        uikit::RegisterUikitBindings(state);
        auto& h = d.Host();
        luab::Module(state, "test").Function("Get", [&h](const std::string& name) { return h.Find(name); });
        state.Start();
    }
    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }

    luab::State state;
};

TEST_F(UikitBindingsTest, ScriptsSizeAnchorAndReadWidgets) {
    auto parent = Add<uikit::UIWidget>("Parent");
    parent->SetDimensions(500, 100);
    Add<uikit::UIWidget>("Child", parent->Object());
    // The height of 1 becomes the minimum of 2, so with the top left pivot the bottom edge lies at
    // y = -2. Lua counts corners from 1: corners[1] is bottom left, corners[3] top right. They are
    // read before the anchors resize the widget.
    auto r = Run(R"(
        local parent = test.Get("Parent").transform
        local w = test.Get("Child"):GetComponent("UIWidget")
        w.pivot = uikit.Pivot.TopLeft
        w.width = 300
        w.height = 1
        local corners = w.localCorners
        local refused, message = pcall(function() w.width = -3 end)
        local badPivot = pcall(function() w.pivot = 9 end)
        w.leftAnchor:Set(parent, 0, 10)
        w.rightAnchor.target = parent
        w.rightAnchor.relative = 1
        w.rightAnchor.absolute = -10
        w:UpdateAnchors()
        w.color = Color(1, 0, 0, 0.5)
        return corners[1].x, corners[1].y, corners[3].x, w.height, refused, message, badPivot,
               w.width, w.isAnchored, w.color.a, w.raycastDepth, w.leftAnchor.absolute
    )");
    ASSERT_EQ(r.size(), 12u);
    EXPECT_EQ(r[0].AsNumber(), 0);
    EXPECT_EQ(r[1].AsNumber(), -2);
    EXPECT_EQ(r[2].AsNumber(), 300);
    EXPECT_EQ(r[3].AsInteger(), 2);
    EXPECT_FALSE(r[4].AsBool());
    EXPECT_NE(r[5].AsString().find("a size is not negative"), std::string::npos) << r[5].AsString();
    EXPECT_FALSE(r[6].AsBool());
    // The anchors sit 10 inside the parent's left and right edges: 500 - 20 = 480, which replaces
    // the width of 300.
    EXPECT_EQ(r[7].AsInteger(), 480);
    EXPECT_TRUE(r[8].AsBool());
    EXPECT_FLOAT_EQ(static_cast<float>(r[9].AsNumber()), 0.5f);
    EXPECT_EQ(r[10].AsInteger(), 0);
    EXPECT_EQ(r[11].AsInteger(), 10);
}

TEST_F(UikitBindingsTest, ScriptsDriveSpritesPanelsAndDrawCalls) {
    auto panel = Add<uikit::UIPanel>("Panel");
    auto atlas = Atlas("A", 128, 128, {SpriteData("a", 0, 0, 16, 16), SpriteData("b", 16, 0, 8, 8)});
    Sprite("Icon", panel->Object(), atlas, "a", 1);
    // Two bad values, two treatments: fillAmount 3 is clamped to 1, while flip 5 raises an error
    // and leaves the flip as it was.
    auto r = Run(R"(
        local p = test.Get("Panel"):GetComponent("UIPanel")
        p.clipping = uikit.Clipping.SoftClip
        p.baseClipRegion = Vector4(0, 0, 400, 300)
        p.clipOffset = Vector2(0, 50)
        local s = test.Get("Icon"):GetComponent("UISprite")
        s.spriteName = "b"
        s:MakePixelPerfect()
        s.flip = uikit.Flip.Horizontally
        s.fillAmount = 3
        local badFlip = pcall(function() s.flip = 5 end)
        p.depth = 7
        local offset = p:CalculateConstrainOffset(Vector2(-300, -100), Vector2(100, 100))
        return p.finalClipRegion.y, s.width, s.flip, s.fillAmount, badFlip, offset.x,
               s.atlas:HasSprite("b"), s.atlas:GetSpriteRect("b").x, uikit.UIPanel.Find(test.Get("Icon").transform).depth == 7,
               #uikit.UIPanel.list
    )");
    ASSERT_EQ(r.size(), 10u);
    EXPECT_EQ(r[0].AsNumber(), 50);
    EXPECT_EQ(r[1].AsInteger(), 8);
    EXPECT_EQ(r[2].AsInteger(), 1);
    EXPECT_EQ(r[3].AsNumber(), 1);
    EXPECT_FALSE(r[4].AsBool());
    // The clip region spans x from -200 to 200 and the given rectangle -300 to 100, so it must
    // move 100 to the right.
    EXPECT_EQ(r[5].AsNumber(), 100);
    EXPECT_TRUE(r[6].AsBool());
    EXPECT_EQ(r[7].AsNumber(), 16);
    EXPECT_TRUE(r[8].AsBool());
    EXPECT_EQ(r[9].AsInteger(), 1);
    // The draw call is read in a second script, after a frame has run. Locals end with their
    // script, so the sprite is looked up again.
    Frame();
    auto calls = Run(R"(
        local s = test.Get("Icon"):GetComponent("UISprite")
        local dc = s.drawCall
        return dc.widgetCount, dc.vertexCount, dc.renderQueue, dc.clipRect.w, s.panel.drawCallCount
    )");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].AsInteger(), 1);
    EXPECT_EQ(calls[1].AsInteger(), 4);
    EXPECT_EQ(calls[2].AsInteger(), 3000);
    // The clip rectangle's w is its height, the 300 from baseClipRegion.
    EXPECT_EQ(calls[3].AsNumber(), 300);
    EXPECT_EQ(calls[4].AsInteger(), 1);
}

TEST_F(UikitBindingsTest, ScriptsDriveControlsAndTheirLists) {
    auto panel = Make("Panel");
    panel->AddComponent<uikit::UIButton>();
    panel->AddComponent<uikit::UIPopupList>();
    panel->AddComponent<uikit::UIInput>();
    // Adding the same function twice keeps one entry: the second AddClick returns false and the
    // count stays 1. Change handlers run for a real change, so assigning "B" twice gives one call.
    auto r = Run(R"(
        local go = test.Get("Panel")
        local button = go:GetComponent("UIButton")
        local clicks = 0
        local function onClick() clicks = clicks + 1 end
        local first = button:AddClick(onClick)
        local again = button:AddClick(onClick)
        local badState = pcall(function() button:SetState(4, true) end)
        button:SetState(2, true)
        local popup = go:GetComponent("UIPopupList")
        popup.items = {"A", "B"}
        local changed = {}
        popup:AddChange(function() changed[#changed + 1] = popup.value end)
        popup.value = "B"
        popup.value = "B"
        local input = go:GetComponent("UIInput")
        local badValidation = pcall(function() input.validation = 7 end)
        input.validation = 1
        input.characterLimit = 3
        input.value = "12345"
        return first, again, button:CountClick(), badState, button.state, #changed, changed[1],
               badValidation, input.validation, input.value, button:RemoveClick(onClick), button:CountClick()
    )");
    ASSERT_EQ(r.size(), 12u);
    EXPECT_TRUE(r[0].AsBool());
    EXPECT_FALSE(r[1].AsBool());
    EXPECT_EQ(r[2].AsInteger(), 1);
    EXPECT_FALSE(r[3].AsBool());
    EXPECT_EQ(r[4].AsInteger(), 2);
    EXPECT_EQ(r[5].AsInteger(), 1);
    EXPECT_EQ(r[6].AsString(), "B");
    EXPECT_FALSE(r[7].AsBool());
    EXPECT_EQ(r[8].AsInteger(), 1);
    // The character limit of 3 cuts the assigned "12345".
    EXPECT_EQ(r[9].AsString(), "123");
    EXPECT_TRUE(r[10].AsBool());
    // The return list counts again after RemoveClick, so the earlier 1 has become 0.
    EXPECT_EQ(r[11].AsInteger(), 0);
}

}  // namespace
}  // namespace uikittest
