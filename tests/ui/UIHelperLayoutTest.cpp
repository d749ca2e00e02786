// The toolbox's widget state, layout and scrolling helpers on real toolkit
// widgets.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/ostream_sink.h>

#include "framework/LMDebuger.h"
#include "platform/host/Asset.h"
#include "platform/host/Transform.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UICenterOnChild.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UITable.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UITweenPosition.h"
#include "platform/uikit/UikitBindings.h"
#include "ui/UIBindings.h"
#include "ui/UIHelper.h"
#include "uikit/UikitFixture.h"
#include "widgets/UIButtonStateColor.h"
#include "widgets/UnequalWidthList.h"

namespace uitest {
namespace {

using FrameWork::UIHelper;

// Runs the UIHelper functions on real toolkit widgets and reads back the positions, sizes, colours
// and states they leave. Most tests call the helpers from C++. Those that need script functions,
// nil or wrongly typed arguments go through the fixture's own Lua state, for which SetUp registers
// the host, toolkit and UI bindings. Small factories build the widget, sprite or scroll view a
// test needs, and Frame lets time pass where a component needs it. Messages logged by the helpers
// end up in `logged`.
class UIHelperLayoutTest : public uikittest::UikitFixture {
protected:
    void SetUp() override {
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
        // The bindings have to be in the state before the first Run or RunWith, because the
        // scripts reach the toolbox through the global UIHelper.
        luab::RegisterHostBindings(lua);
        uikit::RegisterUikitBindings(lua);
        FrameWork::RegisterUIBindings(lua);
    }
    // The sink refers to `logged`, so it must be gone before the fixture's members are destroyed.
    void TearDown() override { FrameWork::LMDebuger::SetSink(nullptr); }
    std::shared_ptr<uikit::UIWidget> Widget(const std::string& name, int w, int h,
                                            host::SceneObject* parent = nullptr) {
        auto widget = Add<uikit::UIWidget>(name, parent);
        widget->SetDimensions(w, h);
        return widget;
    }
    // A sprite whose atlas entry is w x h, drawn at 10 x 10.
    std::shared_ptr<uikit::UISprite> SizedSprite(int w, int h) {
        auto sprite = Sprite("s", nullptr, Atlas("a", 256, 256, {SpriteData("img", 0, 0, w, h)}), "img");
        // The drawn size differs from the atlas entry on purpose: a result then shows which of the
        // two a helper has used.
        sprite->SetDimensions(10, 10);
        return sprite;
    }
    // A scroll view with a 300 x 200 clip area at the origin.
    std::shared_ptr<uikit::UIScrollView> View() {
        auto object = Make("View");
        auto panel = object->AddComponent<uikit::UIPanel>();
        panel->SetClipping(uikit::Clipping::SoftClip);
        // Centre first, then size: the clip runs from -150 to 150 across and from -100 to 100 up.
        panel->SetBaseClipRegion({0, 0, 300, 200});
        auto view = object->AddComponent<uikit::UIScrollView>();
        view->SetMovement(1);
        return view;
    }
    void Run(const std::string& code) { lua.DoString(code); }
    // Calls the toolbox from Lua with `args` bound to A, B, C.
    void RunWith(const std::string& code, std::vector<luab::Value> args) {
        // The code becomes the body of a Lua function, so the objects arrive as its parameters and
        // need no globals. Arguments left out are nil in the script.
        auto fn = lua.DoString("return function(A, B, C) " + code + " end").at(0).AsRef();
        lua.Call(fn, args);
    }
    template <class T>
    static luab::Value V(const std::shared_ptr<T>& p) {
        return luab::Value::Object(p);
    }

    std::ostringstream logged;
    // Each test has its own state. Globals such as Called or Heard that one script sets stay there
    // for a later DoString to read.
    luab::State lua;
};

TEST_F(UIHelperLayoutTest, PutLabelMiddleCentresIconGapAndLabel) {
    auto icon = Widget("icon", 40, 20);
    auto label = Widget("label", 100, 20);
    icon->transform().localPosition = {7, 3, 9};
    label->transform().localPosition = {0, -4, 2};
    // The total is 40 + 10 + 100 = 150, centred on 0. The icon's centre goes to (40 - 150) / 2 =
    // -55 and the label's to (150 - 100) / 2 = 25, so the icon ends at -35 and the label starts at
    // -25, with the gap of 10 between them. Each y is kept and z becomes 0.
    UIHelper::PutLabelMiddle(10, icon.get(), label.get());
    EXPECT_EQ(icon->transform().localPosition, glm::vec3(-55, 3, 0));
    EXPECT_EQ(label->transform().localPosition, glm::vec3(25, -4, 0));
    EXPECT_EQ(icon->GetPivot(), uikit::Pivot::Center);
    EXPECT_EQ(label->GetPivot(), uikit::Pivot::Center);
    // Odd totals divide toward zero.
    UIHelper::PutLabelMiddle(11, icon.get(), label.get());
    EXPECT_EQ(icon->transform().localPosition.x, -55);  // (40 - 151) / 2
    EXPECT_EQ(label->transform().localPosition.x, 25);  // (151 - 100) / 2
}

TEST_F(UIHelperLayoutTest, SpriteFlipMovesBySizeAndFlip) {
    struct Case {
        int flip;
        uikit::Flip after;
        glm::vec3 moved;
    };
    // The sprite is 100 x 40. A flipped axis moves by the size less the unflipped shift: 100 - 12
    // = 88 across and 40 - 16 = 24 up. The value 7 is no known flip and is treated like 0, which
    // still moves the sprite.
    for (const Case& c :
         {Case{0, uikit::Flip::Nothing, {-12, 16, 0}}, Case{1, uikit::Flip::Horizontally, {-88, 16, 0}},
          Case{2, uikit::Flip::Vertically, {-12, 24, 0}}, Case{3, uikit::Flip::Both, {-88, 24, 0}},
          Case{7, uikit::Flip::Nothing, {-12, 16, 0}}}) {
        // A new sprite for each case, since the helper adds to the position it finds and the
        // shifts would otherwise pile up.
        auto sprite = SizedSprite(8, 8);
        sprite->SetDimensions(100, 40);
        sprite->transform().localPosition = {1, 2, 3};
        UIHelper::SetSpriteFlip(sprite.get(), c.flip);
        EXPECT_EQ(sprite->GetFlip(), c.after) << c.flip;
        EXPECT_EQ(sprite->transform().localPosition, glm::vec3(1, 2, 3) + c.moved) << c.flip;
    }
}

TEST_F(UIHelperLayoutTest, AnchorOffsetFollowsThePivot) {
    auto widget = Widget("w", 100, 40);
    struct Case {
        uikit::Pivot pivot;
        glm::vec3 offset;
    };
    // The offset leads from the pivot to the widget's centre. For the top left corner of a 100 x
    // 40 widget that is half the width to the right and half the height down, (50, -20).
    for (const Case& c :
         {Case{uikit::Pivot::TopLeft, {50, -20, 0}}, Case{uikit::Pivot::Center, {0, 0, 0}},
          Case{uikit::Pivot::BottomRight, {-50, 20, 0}}, Case{uikit::Pivot::Top, {0, -20, 0}}}) {
        widget->SetPivot(c.pivot);
        EXPECT_EQ(UIHelper::GetAnchorOffset(widget->Object()), c.offset) << static_cast<int>(c.pivot);
    }
    // No object and an object without a widget both give zero rather than an error.
    EXPECT_EQ(UIHelper::GetAnchorOffset(nullptr), glm::vec3(0));
    EXPECT_EQ(UIHelper::GetAnchorOffset(Make("plain").get()), glm::vec3(0));
}

TEST_F(UIHelperLayoutTest, ResizeSpriteKeepsTheAspectWithRealDivision) {
    struct Case {
        int w, h, target, width;
    };
    // The width comes from the atlas entry's proportions, not from the 10 x 10 the sprite is drawn
    // at. 150 / 100 * 50 gives 75, where whole-number division would give 50. For 155 the result
    // is 77.5, cut to 77.
    for (const Case& c : {Case{200, 100, 50, 100}, Case{150, 100, 50, 75}, Case{155, 100, 50, 77}}) {
        auto sprite = SizedSprite(c.w, c.h);
        UIHelper::ResizeSprite(sprite.get(), c.target);
        EXPECT_EQ(sprite->Width(), c.width) << c.w << "x" << c.h;
        EXPECT_EQ(sprite->Height(), c.target) << c.w << "x" << c.h;
    }
}

TEST_F(UIHelperLayoutTest, InputTypesOutsideTheListAreNone) {
    auto input = Add<uikit::UIInput>("input");
    // The order matters: 7 and -1 each follow a type that sets a validation, so None here proves
    // that an unlisted type resets the input instead of leaving it as it was.
    for (auto [type, validation] :
         std::vector<std::pair<int, uikit::InputValidation>>{{3, uikit::InputValidation::Alphanumeric},
                                                             {7, uikit::InputValidation::None},
                                                             {6, uikit::InputValidation::Filename},
                                                             {-1, uikit::InputValidation::None}}) {
        UIHelper::SetInputType(input.get(), type);
        EXPECT_EQ(input->Validation(), validation) << type;
    }
}

TEST_F(UIHelperLayoutTest, CenterOnMovesAtOnceOrByTheTween) {
    auto panelObject = Make("Panel");
    panelObject->AddComponent<uikit::UIPanel>();
    panelObject->transform().localPosition = {0, 30, 0};
    auto content = Make("Content", panelObject.get());
    content->transform().localPosition = {10, 0, 0};
    auto item = Make("Item", content.get());
    item->transform().localPosition = {100, 0, 0};

    // The item sits 110 to the right of the panel: the content moves back by
    // that and the offset, and by the panel's own height.
    const glm::vec3 expected(10 - 115, -30, 0);
    // Without a tween component the target is still worked out and returned, but the content stays
    // where it is and the lack is logged.
    EXPECT_EQ(UIHelper::CenterOn(&item->transform(), 5, &content->transform(), true), expected);
    EXPECT_EQ(content->transform().localPosition, glm::vec3(10, 0, 0));
    EXPECT_NE(logged.str().find("tween component is null"), std::string::npos);

    auto tween = content->AddComponent<uikit::UITweenPosition>();
    // No frame runs after this call, so the tween has not yet moved the content. The last call
    // therefore starts from the same place and arrives at the same target.
    EXPECT_EQ(UIHelper::CenterOn(&item->transform(), 5, &content->transform(), true), expected);
    EXPECT_EQ(tween->from, glm::vec3(10, 0, 0));
    EXPECT_EQ(tween->to, expected);
    EXPECT_TRUE(tween->Enabled());

    // With false the tween is left out and the position is written directly.
    EXPECT_EQ(UIHelper::CenterOn(&item->transform(), 5, &content->transform(), false), expected);
    EXPECT_EQ(content->transform().localPosition, expected);
}

TEST_F(UIHelperLayoutTest, ResetSpringPanelMovesAndStartsASpringOnce) {
    auto view = View();
    host::SceneObject& object = *view->Object();
    // The content is 400 tall in a clip of 200, so there is something to scroll.
    Widget("content", 100, 400, &object);
    Frame();
    UIHelper::ResetSpringPanel(&object, 100);
    // The distance is added to the current y: 0 + 100 here, and 100 - 100 = 0 in the second call.
    EXPECT_EQ(object.transform().localPosition, glm::vec3(0, 100, 0));
    auto spring = object.GetComponent<uikit::UISpringPanel>();
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->strength, 8);
    EXPECT_TRUE(spring->Enabled());
    // A new spring's target is rounded to whole units.
    EXPECT_EQ(spring->target.x, std::nearbyint(spring->target.x));
    EXPECT_EQ(spring->target.y, std::nearbyint(spring->target.y));

    // With a spring already there it is only switched on again.
    spring->SetEnabled(false);
    // Values the helper would not choose itself, so any overwriting of the existing spring would
    // show.
    spring->strength = 3;
    spring->target = {1, 2, 3};
    UIHelper::ResetSpringPanel(&object, -100);
    EXPECT_EQ(object.transform().localPosition, glm::vec3(0, 0, 0));
    EXPECT_TRUE(spring->Enabled());
    EXPECT_EQ(spring->strength, 3);
    EXPECT_EQ(spring->target, glm::vec3(1, 2, 3));
}

TEST_F(UIHelperLayoutTest, ScrollBarValueIsSetAtOnceAndTheCallbackIsNeverCalled) {
    auto bar = Add<uikit::UIScrollBar>("bar");
    RunWith("Called = false; UIHelper.PlayScorllViewAnim(A, 0.25, function() Called = true end, {})",
            {V(bar)});
    // Read before any frame runs: the value is not animated. The five frames after it give a
    // delayed callback the chance to show up.
    EXPECT_FLOAT_EQ(bar->Value(), 0.25f);
    Frame(5);
    EXPECT_FALSE(lua.DoString("return Called").at(0).AsBool());
}

TEST_F(UIHelperLayoutTest, AWidgetKeepsTenUnitsInsideTheScreenEdges) {
    auto rootObject = Make("UI Root");
    auto root = rootObject->AddComponent<uikit::UIRoot>();
    Frame();
    // The root's origin is the middle of the screen, so half the view's height is the upper edge.
    const float top = root->ViewSize().y / 2;
    auto widget = Widget("w", 100, 100, rootObject.get());
    auto target = Make("target", rootObject.get());
    widget->transform().localPosition = {7, 0, 3};
    struct Case {
        float targetY, y;
    };
    // The widget reaches 50 above and below its centre. A target at top - 20 would push it 30 over
    // the edge, so it is put at top - 60, which leaves 10 units free. The last case is the limit
    // of that rule: at top - 55 the widget ends 5 units below the edge, doesn't cross it, and is
    // not moved.
    for (const Case& c :
         {Case{top - 20, top - 60}, Case{-top + 20, -top + 60}, Case{0, 0}, Case{top - 55, top - 55}}) {
        target->transform().localPosition = {0, c.targetY, 0};
        UIHelper::SetWidPosToTargetY(widget.get(), &target->transform());
        EXPECT_NEAR(widget->transform().localPosition.y, c.y, 1e-3) << c.targetY;
        EXPECT_EQ(widget->transform().localPosition.x, 7);
        EXPECT_EQ(widget->transform().localPosition.z, 3);
    }
}

TEST_F(UIHelperLayoutTest, RepositionUsesTheFirstLayoutPresent) {
    auto both = Make("both");
    auto grid = both->AddComponent<uikit::UIGrid>();
    auto table = both->AddComponent<uikit::UITable>();
    int gridRuns = 0, tableRuns = 0;
    grid->onReposition.Add([&] { ++gridRuns; });
    table->onReposition.Add([&] { ++tableRuns; });
    // The grid is looked for before the table, and the search ends there: an object with both has
    // only its grid laid out.
    UIHelper::Reposition(&both->transform());
    EXPECT_EQ(gridRuns, 1);
    EXPECT_EQ(tableRuns, 0);

    auto list = Add<Lumara::UnequalWidthList>("list");
    UIHelper::Reposition(&list->transform());
    // This list is only marked here, so its children have not been placed yet when Reposition
    // returns.
    EXPECT_TRUE(list->RepositionPending());
    UIHelper::Reposition(nullptr);
}

TEST_F(UIHelperLayoutTest, AWidgetIsAllInTheViewOnlyWithBothCornersInside) {
    auto view = View();
    auto widget = Widget("w", 100, 100, view->Object());
    struct Case {
        float x, y;
        bool inside;
    };
    // The widget extends 50 from its centre each way. At x = 90 it ends at 140, inside 150. At x =
    // 120 it would reach 170, and at y = -60 it would reach -110, past the lower edge at -100.
    for (const Case& c : {Case{0, 0, true}, Case{90, 40, true}, Case{120, 0, false}, Case{0, -60, false},
                          Case{-90, -40, true}}) {
        widget->transform().localPosition = {c.x, c.y, 0};
        EXPECT_EQ(UIHelper::IsWidgetAllInScrollView(widget->Object(), view.get()), c.inside)
            << c.x << "," << c.y;
    }
}

TEST_F(UIHelperLayoutTest, BoundsSizesAreTruncated) {
    auto target = Make("target");
    Widget("a", 100, 50, target.get());
    auto b = Widget("b", 100, 51, target.get());
    // Shifts b so that the two widgets together cover -50 to 60.5 across and -25 to 26.25 up,
    // which gives fractions in both directions.
    b->transform().localPosition = {10.5f, 0.75f, 0};
    auto wid = Widget("fit", 2, 2);
    UIHelper::AdjustWidgetToTargetBound(wid.get(), &target->transform());
    EXPECT_EQ(wid->Width(), 110);  // 110.5
    EXPECT_EQ(wid->Height(), 51);  // 51.25
    // The extra 4 is added to the height of the bounds, not to the widget's present height, and
    // the width is left alone.
    UIHelper::AdjustWidgetToTargetBoundHeight(wid.get(), &target->transform(), 4);
    EXPECT_EQ(wid->Height(), 55);
}

TEST_F(UIHelperLayoutTest, WidgetStateOperations) {
    auto sprite = SizedSprite(8, 8);
    host::SceneObject* go = sprite->Object();
    sprite->SetColor({0.2f, 0.2f, 0.2f, 1});
    UIHelper::SetSpriteColorSelected(go);  // no state colours: nothing
    EXPECT_EQ(sprite->Color(), glm::vec4(0.2f, 0.2f, 0.2f, 1));
    auto colors = go->AddComponent<Lumara::UIButtonStateColor>();
    colors->Selected = {1, 0, 0, 1};
    colors->Normal = {0, 1, 0, 1};
    UIHelper::SetSpriteColorSelected(go);
    EXPECT_EQ(sprite->Color(), colors->Selected);
    UIHelper::SetSpriteColorNormal(go);
    EXPECT_EQ(sprite->Color(), colors->Normal);

    auto texture = Add<uikit::UITexture>("tex");
    // Gray is done through the colour alone: opaque black when on, opaque white when off.
    UIHelper::SetUITextureGray(texture.get(), true);
    EXPECT_EQ(texture->Color(), glm::vec4(0, 0, 0, 1));
    UIHelper::SetUITextureGray(texture.get(), false);
    EXPECT_EQ(texture->Color(), glm::vec4(1, 1, 1, 1));
    UIHelper::SetUITextureUV(texture.get(), 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(texture->UVRect(), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));

    auto button = go->AddComponent<uikit::UIButton>();
    button->normalSprite = "n";
    button->hoverSprite = "h";
    button->pressedSprite = "p";
    // An empty name is ignored, so the button keeps the sprites it has.
    UIHelper::SetSpriteName(button.get(), "");
    UIHelper::SetHiLightSpriteName(button.get(), "");
    EXPECT_EQ(button->normalSprite + button->hoverSprite + button->pressedSprite, "nhp");
    UIHelper::SetSpriteName(button.get(), "x");
    EXPECT_EQ(button->normalSprite, "x");
    // The highlight name goes to both the hover and the pressed sprite, while the normal one is
    // left alone.
    UIHelper::SetHiLightSpriteName(button.get(), "y");
    EXPECT_EQ(button->hoverSprite + button->pressedSprite, "yy");
    EXPECT_EQ(button->normalSprite, "x");

    // This changes only the state shown: the button still counts as enabled. SetButtonDisabled
    // further down is the call that really switches it off.
    UIHelper::SetButtonStateDisabled(go);
    EXPECT_EQ(button->State(), uikit::ButtonState::Disabled);
    EXPECT_TRUE(button->IsEnabled());
    UIHelper::DarkenButton(go);
    EXPECT_EQ(button->State(), uikit::ButtonState::Normal);
    UIHelper::SetButtonDisabled(go);
    EXPECT_FALSE(button->IsEnabled());
    UIHelper::SetButtonNormal(go);
    EXPECT_TRUE(button->IsEnabled());
    RunWith(
        "UIHelper.DarkenButton(A, {x = 0.5, y = 0.5, z = 0.5, w = 1}); UIHelper.HighLightButton(A, {x = "
        "0.25, y = 0, z = 0, w = 1})",
        {V(button)});
    EXPECT_EQ(button->DefaultColor(), glm::vec4(0.25f, 0, 0, 1));
    // The script above sets two colours in a row and only the second can be seen afterwards.
    // Darkening once more by itself shows that this call sets the default colour too.
    RunWith("UIHelper.DarkenButton(A, {x = 0.5, y = 0.5, z = 0.5, w = 1})", {V(button)});
    EXPECT_EQ(button->DefaultColor(), glm::vec4(0.5f, 0.5f, 0.5f, 1));

    auto parent = Make("parent");
    auto child = Make("child", parent.get());
    // The layer is passed down to the children, not just set on the object named.
    UIHelper::SetLayer(parent.get(), 5);
    EXPECT_EQ(child->Layer(), 5);
    UIHelper::SetUITranScale(parent.get(), 2);
    EXPECT_EQ(parent->transform().localScale, glm::vec3(2));
}

// Script callbacks hear the centred child when the centring starts and,
// once its spring has arrived, when it finishes.
TEST_F(UIHelperLayoutTest, CentringCallbacksReceiveTheCentredChild) {
    auto view = View();
    auto content = Make("Content", view->Object());
    auto centre = content->AddComponent<uikit::UICenterOnChild>();
    Widget("first", 100, 100, content.get());
    auto second = Widget("second", 100, 100, content.get());
    second->transform().localPosition = {0, -150, 0};
    // Gives the new components a frame to start before the callbacks are bound and the centring
    // begins.
    Frame();
    RunWith(R"(
        Heard = {}
        UIHelper.BindOnCenterCallback(A, function(go) Heard[#Heard + 1] = 'center ' .. go.name end)
        UIHelper.BindOnFinishedCallback(A, function(go) Heard[#Heard + 1] = 'finished ' .. go.name end)
    )",
            {V(content)});
    // Started only after both callbacks are bound, or the first one would miss the beginning.
    centre->CenterOn(second->Object());
    // The finish is reported only when the spring has come to rest, so enough frames must pass for
    // it to arrive.
    Frame(90);
    EXPECT_EQ(lua.DoString("return table.concat(Heard, ';')").at(0).AsString(),
              "center second;finished second");
}

TEST_F(UIHelperLayoutTest, MissingObjectsDoNothingAndWrongTypesNameTheOperation) {
    // An assert that fails inside the script raises a script error, which nothing here catches, so
    // the test fails with it.
    Run(R"(
        UIHelper.SetSpriteFlip(nil, 1)
        UIHelper.PutLabelMiddle(10, nil, nil)
        UIHelper.ResizeSprite(nil, 5)
        UIHelper.SetInputType(nil, 2)
        UIHelper.CenterOnChild(nil)
        UIHelper.ResetSpringPanel(nil, 10)
        UIHelper.DisableResponse(nil)
        UIHelper.SetSpriteColorSelected(nil)
        UIHelper.SetButtonStateDisabled(nil)
        UIHelper.Reposition(nil)
        UIHelper.UpdateEnvelop(nil)
        UIHelper.PlayScorllViewAnim(nil, 1, nil, nil)
        assert(UIHelper.IsWidgetAllInScrollView(nil, nil) == false)
        local v = UIHelper.GetAnchorOffset(nil)
        assert(v.x == 0 and v.y == 0 and v.z == 0)
    )");
    for (const char* op : {"SetSpriteFlip", "PutLabelMiddle", "ResizeSprite", "SetLayer"}) {
        // Stays empty if the call raises nothing, so a wrong type that is silently accepted fails
        // the check below as well.
        std::string message;
        try {
            lua.DoString(std::string("UIHelper.") + op + "('text', 'text', 'text')");
        } catch (const luab::ScriptError& e) {
            message = e.Message();
        }
        EXPECT_NE(message.find(op), std::string::npos) << op << ": " << message;
    }
}

}  // namespace
}  // namespace uitest
