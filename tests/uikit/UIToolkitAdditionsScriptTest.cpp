// A window script drives the toolkit's additions through module "uikit":
// the event filter and pass handlers around real taps, the scroll notice
// during a real drag, the label's rerange and processing notices, the
// typewriter's pause and the picking that leaves the input state alone;
// what it set shows in the UI tree dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventScriptHooks.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITypewriter.h"
#include "uikit/ScriptFixture.h"
#include "uikit/ScrollFixture.h"
#include "uikit/TextFixture.h"

namespace uikittest {
namespace {

using uikit::Overflow;

// The window as its script sees it after start-up: a list of rows that
// are buttons, a dialog panel whose footer extends its clip, a title that
// reranges to 200 and a story that pauses after its second line.
constexpr const char* kWindowScript = R"(
    Window = {log = {}, passes = 0, open = false, moves = 0, lastMove = nil, paused = 0, anchored = 0}
    local W = Window
    local function note(s) W.log[#W.log + 1] = s end
    local E = uikit.UIEventCamera

    E.canNotifyEvent = function(go, name) return not (go.name == "Row1" and name == "OnClick") end
    E.preEventProcessed = function()
        if W.open then note("nested pass") end
        W.open = true
    end
    E.postEventProcessed = function()
        W.open = false
        W.passes = W.passes + 1
    end
    for _, row in ipairs({"Row0", "Row1"}) do
        uikit.UIEventListener.Get(test.Get(row)):AddClick(function(go)
            note("click " .. go.name .. (W.open and "" or " outside a pass"))
        end)
    end

    W.list = test.Get("List"):GetComponent("UIScrollView")
    W.list.mOnMove = function(delta)
        W.moves = W.moves + 1
        W.lastMove = delta.y
    end

    W.dialog = test.Get("Dialog"):GetComponent("UIPanel")
    W.dialog.clipBottomTarget = test.Get("Footer"):GetComponent("UIWidget")
    W.dialog.OnAnchorCallback = function() W.anchored = W.anchored + 1 end

    W.title = test.Get("Title"):GetComponent("UILabel")
    W.title.maxWidth = 200
    W.title.needRerange = true
    W.title.onRerange = function() note("rerange " .. W.title.width) end
    W.title.onProcessEnd = function() note("processed") end

    W.story = test.Get("Story"):GetComponent("UITypewriter")
    W.story.onPaused = function() W.paused = W.paused + 1 end
    W.pauseAt = W.story:SetPauseOffset(0, 2)

    function W.Drain()
        local s = table.concat(W.log, ",")
        W.log = {}
        return s
    end
)";

// Builds a scene with a scrolling list and a clipped dialog, then lets the window script attach
// itself to it. Tests act from either side, through real input and frames or through Lua, and
// compare the script's Window table with the C++ objects kept here.
class UIToolkitAdditionsScriptTest : public ScrollFixture {
protected:
    void SetUp() override {
        ScrollFixture::SetUp();
        // The clip is centre and size, so it spans y from 50 down to -250. Rows of 100 centred at
        // 0, -100 and -200 fill it exactly; the other seven lie below and give the list something
        // to scroll.
        list = View("List", {0, -100, 400, 300}, uikit::ScrollMovement::Vertical);
        list->SetDragEffect(static_cast<int>(uikit::DragEffect::Momentum));
        for (int i = 0; i < 10; ++i)
            Item("Row" + std::to_string(i), list->Object(), {0, -100.0f * static_cast<float>(i)}, {400, 100});

        auto dialog = Make("Dialog", root->Object());
        dialog->SetLayer(kSivrel);
        dialog->transform().localPosition = {0, 300, 0};
        panel = dialog->AddComponent<uikit::UIPanel>();
        panel->SetClipping(uikit::Clipping::SoftClip);
        panel->SetBaseClipRegion({0, 0, 400, 200});
        Add<uikit::UIWidget>("Footer", dialog.get())->SetDimensions(400, 80);

        title = Add<uikit::UILabel>("Title", dialog.get());
        title->SetBitmapFont(uikit::test::TestFont());
        title->SetFontSize(20);
        // The width has to follow the text here, so that a long title can outgrow the script's
        // limit of 200 and a short one can stay under it.
        title->SetOverflowMethod(static_cast<int>(Overflow::ResizeFreely));
        title->SetText("short");

        auto story = Make("Story", dialog.get());
        // Offsets in this text: a is 0, the first break 1, b 2, the second break 3, c 4. The pause
        // after two lines is therefore expected at 3.
        story->AddComponent<uikit::UILabel>()->SetText("a\nb\nc");
        typewriter = story->AddComponent<uikit::UITypewriter>();
        typewriter->SetCharsPerSecond(10);
        typewriter->SetFadeInTime(0.5f);

        // The window script looks its objects up by name, so it runs after the scene is built and
        // the toolkit's modules are in the state. The frame before it passes unheard by its
        // handlers, which are not attached yet.
        StartToolkitScripts(state, d.Host());
        Frame();
        Run(kWindowScript);
    }
    // The event hooks belong to a class and not to this fixture. Left in place, they would outlast
    // the Lua state that holds the script's functions.
    void TearDown() override { uikit::UIEventScriptHooks::Clear(); }

    std::vector<luab::Value> Run(const std::string& code) { return state.DoString(code); }
    // Evaluates a Lua expression by putting "return " before it and takes the first result, so it
    // suits single expressions and not statements.
    double Number(const std::string& expression) {
        return Run(std::string("return ") + expression)[0].AsNumber();
    }
    // Reading empties the script's log, so each call gives the entries since the last one. Tests
    // also call it just to discard what came before.
    std::string Log() { return Run("return Window.Drain()")[0].AsString(); }

    // The screen point of a row's centre while the list rests.
    glm::vec2 RowCentre(int i) { return Screen({0, -100.0f * static_cast<float>(i)}); }

    luab::State state;
    std::shared_ptr<uikit::UIScrollView> list;
    std::shared_ptr<uikit::UIPanel> panel;
    std::shared_ptr<uikit::UILabel> title;
    std::shared_ptr<uikit::UITypewriter> typewriter;
};

// The script's filter refuses OnClick for Row1 and nothing else. Taps on Row0 before and after it
// show that a refused click does not disturb its neighbours.
TEST_F(UIToolkitAdditionsScriptTest, TheScriptFiltersOneClickInsideItsPassHandlers) {
    Log();
    const double before = Number("Window.passes");
    d.Tap(RowCentre(0));
    d.Tap(RowCentre(1));
    d.Tap(RowCentre(0));
    // Each click inside a pass; Row1's click dropped, its press not.
    EXPECT_EQ(Log(), "click Row0,click Row0");
    // The fixture's journal still lists the refused click, marked as dropped, while the log above
    // shows that the script's click handler never heard it.
    EXPECT_EQ(Events(d.Host().Find("Row1")),
              (std::vector<std::string>{"OnPress(true)", "OnPress(false)", "OnClick() dropped"}));
    // Three taps of at least two frames each give 3 * 2 = 6 passes. It is a lower bound, as more
    // frames would add more passes.
    EXPECT_GE(Number("Window.passes") - before, 6);  // at least a pass a frame of the three taps
    // The last pass was closed again. A pass opened inside another would have written "nested
    // pass" and failed the log comparison above.
    EXPECT_FALSE(Run("return Window.open")[0].AsBool());
}

TEST_F(UIToolkitAdditionsScriptTest, TheDialogsAnchorUpdatesEndInTheScript) {
    // Counted as a difference, because frames since the script attached may already have raised
    // the number.
    const double before = Number("Window.anchored");
    Frame(3);  // the panel updates its anchors every frame, anchored or not
    EXPECT_EQ(Number("Window.anchored") - before, 3);
    // A direct call reports at once, without waiting for a frame.
    panel->UpdateAnchors();
    EXPECT_EQ(Number("Window.anchored") - before, 4);
}

TEST_F(UIToolkitAdditionsScriptTest, PickingFromTheScriptAnswersTheRowAndChangesNoInputState) {
    auto& input = d.Host().Input();
    // Puts the pointer on Row0 first, so that picking Row2 below has a hovered object it could
    // wrongly replace.
    input.InjectPointerMove(RowCentre(0));
    Frame();
    ASSERT_EQ(uikit::UIEventCamera::hoveredObject(), d.Host().Find("Row0").get());
    const glm::vec2 row2 = RowCentre(2);
    std::string script = "local E = uikit.UIEventCamera\nlocal p = Vector3(";
    script += std::to_string(row2.x) + ", " + std::to_string(row2.y) + ", 0)\n";
    // Four answers in one run: the pick finds Row2, a point near the screen's corner finds
    // nothing, and the hovered and pressed objects are as before. The loop below names the index
    // of a false one.
    script +=
        "return E.GetRaycastGo(p) == test.Get('Row2'), E.GetRaycastGo(Vector3(5, 5, 0)) == nil,\n"
        "       E.hoveredObject == test.Get('Row0'), E.pressedObject == nil";
    const auto r = Run(script);
    ASSERT_EQ(r.size(), 4u);
    for (size_t i = 0; i < r.size(); ++i) EXPECT_TRUE(r[i].AsBool()) << i;
    EXPECT_TRUE(Events(d.Host().Find("Row2"), true).empty());  // the picked row heard nothing
}

TEST_F(UIToolkitAdditionsScriptTest, TheListTellsTheScriptEveryMovementStepOfADrag) {
    // Ten rows of 100 make 1000 units of content in an area 300 high, so the list has reason to
    // move.
    EXPECT_TRUE(Run("return Window.list:GetShouldMove()")[0].AsBool());
    d.Drag(RowCentre(0), RowCentre(0) + glm::vec2(0, 200), 5);
    // Frames after the release let the momentum steps report too, so the last notice matches the
    // position read below.
    Frame(3);
    EXPECT_GT(Number("Window.moves"), 0);
    // The script is handed the distance from the default position and not the length of a single
    // step. Dragging upwards makes it positive.
    EXPECT_NEAR(Number("Window.lastMove"), list->transform().localPosition.y - list->mDefaultPos.y, 1e-4);
    EXPECT_GT(Number("Window.lastMove"), 0);
}

TEST_F(UIToolkitAdditionsScriptTest, TheTitleReranges) {
    Log();
    // The test font is 10 units wide per letter at this size, as 15 letters measure 150 below.
    // Thirty need 300 and so exceed the limit of 200.
    Run("Window.title.text = string.rep('a', 30)");
    Frame();
    // Clamped at 200, the text is processed once more for its ellipsis;
    // that processing reranges too, and finds nothing to change.
    EXPECT_EQ(Log(), "rerange 200,processed,rerange 200,processed");
    EXPECT_EQ(title->Width(), 200);
    EXPECT_TRUE(Run("return Window.title.isClampContent")[0].AsBool());
    EXPECT_TRUE(title->overflowEllipsis());

    // Read only: a script cannot switch the overflow mode through it.
    title->SetOverflowMethod(static_cast<int>(Overflow::ResizeFreely));
    // pcall returns false first when the function raised an error, which is what assigning to a
    // property without a setter does here.
    const auto r = Run("return pcall(function() Window.title.isClampContent = true end)");
    EXPECT_FALSE(r[0].AsBool());
    EXPECT_EQ(title->overflowMethod(), Overflow::ResizeFreely);
    EXPECT_FALSE(Run("return Window.title.isClampContent")[0].AsBool());

    // A narrower text: only the notice.
    Log();
    Run("Window.title.text = string.rep('a', 15)");
    Frame();
    // 15 * 10 = 150 stays below 200, so there is no clamping and no second round of processing.
    EXPECT_EQ(Log(), "rerange 150,processed");
    EXPECT_EQ(title->overflowMethod(), Overflow::ResizeFreely);
}

TEST_F(UIToolkitAdditionsScriptTest, TheStoryPausesForTheScriptAndResumesWhenItSaysSo) {
    // The script armed the pause from offset 0 over two lines, and the second break stands at 3.
    EXPECT_EQ(Number("Window.pauseAt"), 3);
    // 20 frames of 0.05 make one second. Three characters at ten a second take 0.3 and the fade
    // 0.5, so the pause is reached well within it.
    d.PumpFrames(20, 0.05);
    EXPECT_EQ(Number("Window.paused"), 1);
    EXPECT_TRUE(Run("return Window.story.isPause")[0].AsBool());
    EXPECT_EQ(typewriter->typingOffset(), 3);
    // The script can read the pause state but not write it; it resumes through CloseAutoPause
    // instead.
    EXPECT_FALSE(Run("return pcall(function() Window.story.isPause = false end)")[0].AsBool());
    Run("Window.story:CloseAutoPause()");
    d.PumpFrames(40, 0.05);
    EXPECT_FALSE(Run("return Window.story.isPause")[0].AsBool());
    EXPECT_EQ(typewriter->Object()->GetComponent<uikit::UILabel>()->text(), "a\nb\nc");
    // Still the one notice from before: resuming disarms the pause, and typing to the end raises
    // no other.
    EXPECT_EQ(Number("Window.paused"), 1);
}

// What the script set, read back from the dump of the window.
const nlohmann::ordered_json* Component(const nlohmann::ordered_json& node, const std::string& path,
                                        const std::string& type) {
    // Looks at the node itself before its children and returns the first match. The result points
    // into the caller's JSON, so the dump has to be kept in a variable while it is used. A const
    // json cannot add a missing key when read, so every node needs path, components and children.
    if (node["path"] == path)
        for (const auto& c : node["components"])
            if (c["type"] == type) return &c;
    // The path is compared whole, from the top of the tree, and no branch is skipped when its own
    // path does not match.
    for (const auto& child : node["children"])
        if (const auto* found = Component(child, path, type)) return found;
    // Null means no such component in this subtree. Callers assert on it before they dereference.
    return nullptr;
}

TEST_F(UIToolkitAdditionsScriptTest, TheDumpShowsWhatTheScriptSet) {
    // Brings on the clamped state the dump is checked for: the long title switches its overflow
    // mode, and the second of frames below takes the story to its pause.
    Run("Window.title.text = string.rep('a', 30)");
    Frame();
    d.PumpFrames(20, 0.05);
    const auto dump = uikit::Dump(*root->Object());
    const auto* dialog = Component(dump, "UI Root/Dialog", "UIPanel");
    const auto* label = Component(dump, "UI Root/Dialog/Title", "UILabel");
    const auto* story = Component(dump, "UI Root/Dialog/Story", "UITypewriter");
    const auto* view = Component(dump, "UI Root/List", "UIScrollView");
    ASSERT_TRUE(dialog && label && story && view) << dump.dump(2);
    EXPECT_EQ((*dialog)["clipBottomTarget"], "UI Root/Dialog/Footer");
    EXPECT_EQ((*dialog)["clipBottomOffset"], 80);
    // The base clip reaches from 100 down to -100. The footer's 80 lowers the bottom to -180, so
    // the height is 280 and the centre (100 - 180) / 2 = -40.
    EXPECT_EQ((*dialog)["drawClipRegion"], nlohmann::json::parse("[0, -40, 400, 280]"));
    EXPECT_EQ((*dialog)["anchorCallback"], true);
    EXPECT_EQ((*label)["maxWidth"], 200);
    EXPECT_EQ((*label)["needRerange"], true);
    EXPECT_EQ((*label)["overflow"], "ClampContent");
    EXPECT_EQ((*label)["width"], 200);
    EXPECT_EQ((*story)["pauseOffset"], 3);
    EXPECT_EQ((*story)["isPause"], true);
    EXPECT_EQ((*view)["defaultPos"], nlohmann::json::parse("[0, 0, 0]"));
    // The camera stands outside the "UI Root" tree, so it needs a dump of its own and its path has
    // no prefix.
    const auto cameraDump = uikit::Dump(*d.Host().Find("UICamera"));
    const auto* camera = Component(cameraDump, "UICamera", "UIEventCamera");
    ASSERT_TRUE(camera);
    EXPECT_EQ((*camera)["canNotifyEvent"], true);
}

}  // namespace
}  // namespace uikittest
