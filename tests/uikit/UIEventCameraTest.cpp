// The event pass: touches and the pointer reach UI objects through the event
// cameras as named events, in camera, layer, visibility, clip and depth
// order, with the filter and the pass chains around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIPanel.h"
#include "uikit/EventFixture.h"

namespace uikittest {
namespace {

using uikit::UIEventCamera;
using Strings = std::vector<std::string>;

class UIEventCameraTest : public EventFixture {};

TEST_F(UIEventCameraTest, AFingerTapPressesReleasesAndClicksOnce) {
    // The last argument is a mask with one bit per layer, so the layer number has to be shifted
    // and not passed as it is.
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto button = Widget("Button", {300, 500});
    int clicks = 0;
    uikit::UIEventListener::Get(*button)->onClick.Add([&](host::SceneObject* go) {
        EXPECT_EQ(go, button.get());
        ++clicks;
    });
    Frame();
    d.Tap({310, 490});
    // Events leaves out OnSelect(true) here, while the probe on the same object hears it between
    // press and release. Use the probe where selection matters.
    EXPECT_EQ(Events(button), (Strings{"OnPress(true)", "OnPress(false)", "OnClick()"}));
    EXPECT_EQ(Probe(button)->heard,
              (Strings{"OnPress(true)", "OnSelect(true)", "OnPress(false)", "OnClick()"}));
    EXPECT_EQ(Probe(button)->touchIds, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(clicks, 1);
    // Selection, last position and last hit stay readable after the tap, while the current touch
    // exists only during dispatch.
    EXPECT_EQ(UIEventCamera::selectedObject(), button.get());
    EXPECT_EQ(UIEventCamera::lastEventPosition(), glm::vec2(310, 490));
    EXPECT_EQ(UIEventCamera::lastHit().collider, button->GetComponent<host::BoxCollider>());
    EXPECT_EQ(UIEventCamera::currentTouch(), nullptr);  // outside dispatch
}

TEST_F(UIEventCameraTest, ThePointerHoversAndScrollsAndIsOverUIOnlyOverAWidget) {
    auto camera = EventCamera("UICamera", 10, 1 << kSivrel);
    camera->useTouch = false;
    // 200 by 200 around {540, 960} covers x 440 to 640 and y 860 to 1060. The point {560, 950} is
    // inside; {100, 100} and {900, 100} are not.
    auto panel = Widget("Panel", {540, 960}, {200, 200});
    Frame();
    d.Host().Input().InjectPointerMove({100, 100});
    Frame();
    EXPECT_FALSE(UIEventCamera::isOverUI());
    d.Host().Input().InjectPointerMove({560, 950});
    Frame();
    EXPECT_TRUE(UIEventCamera::isOverUI());
    EXPECT_EQ(UIEventCamera::hoveredObject(), panel.get());
    // The wheel value lasts for one frame: it still reads 0.1 right after this call, and 0 after
    // the next frame. That is why one turn gives a single OnScroll.
    d.Wheel({560, 950}, 0.1f);
    EXPECT_FLOAT_EQ(d.Host().Input().GetAxis("Mouse ScrollWheel"), 0.1f);
    Frame();
    EXPECT_EQ(d.Host().Input().GetAxis("Mouse ScrollWheel"), 0.0f);
    d.Host().Input().InjectPointerMove({900, 100});
    Frame();
    EXPECT_FALSE(UIEventCamera::isOverUI());
    EXPECT_EQ(Events(panel, true), (Strings{"OnHover(true)", "OnScroll(0.1)", "OnHover(false)"}));
}

TEST_F(UIEventCameraTest, AFingerDragStartsPastFortyPixelsAndDoesNotClick) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto slider = Widget("Slider", {300, 500}, {400, 100});
    Frame();
    // The press arrives in the first frame that Drag runs, so this is the frame the later ones are
    // counted from.
    const long long pressFrame = FrameCount() + 1;
    d.Drag({200, 500}, {300, 500}, 5);
    // Five moves of 20 px give only three OnDrag events. The first two stay within 40 px and are
    // swallowed, and each event reports its own step, so the first 40 px are not made up for
    // later.
    EXPECT_EQ(Events(slider), (Strings{"OnPress(true)", "OnDragStart()", "OnDrag((20, 0))", "OnDrag((20, 0))",
                                       "OnDrag((20, 0))", "OnDragEnd()", "OnPress(false)"}));
    // Moves of 20, 40, 60: the third passes 40 px.
    EXPECT_EQ(FramesOf(slider, "OnDragStart"), (std::vector<long long>{pressFrame + 3}));
    // The move that starts the drag also delivers the first OnDrag, in the same frame.
    EXPECT_EQ(FramesOf(slider, "OnDrag"),
              (std::vector<long long>{pressFrame + 3, pressFrame + 4, pressFrame + 5}));

    // The pointer starts dragging past 4 px and still clicks under 10 px.
    uikit::UIEventCamera::ClearDeliveryLog();
    // Two moves of 3 px: the first stays within 4 px, the second reaches 6 and starts the drag. As
    // 6 is still under 10, the release also clicks.
    d.Drag({300, 500}, {306, 500}, 2, -1);
    EXPECT_EQ(Events(slider), (Strings{"OnPress(true)", "OnDragStart()", "OnDrag((3, 0))", "OnDragEnd()",
                                       "OnPress(false)", "OnClick()"}));
}

TEST_F(UIEventCameraTest, TheDeepestCameraWithAHitDecides) {
    // A layer of its own, outside the high camera's receiver mask, so each of the two widgets can
    // be hit by one camera only.
    constexpr int kOther = 11;
    EventCamera("Low", 10, 1 << kOther, 1 << kOther);
    auto high = EventCamera("High", 20, 1 << kSivrel);
    // The low camera's widget is nearer and deeper, yet the high camera decides.
    auto lowWidget = Widget("LowWidget", {540, 960}, {100, 100}, kOther, 50, -10);
    auto highWidget = Widget("HighWidget", {540, 960});
    Frame();
    // The list is ordered by camera depth with the highest first, so High leads although it was
    // created second.
    EXPECT_EQ(UIEventCamera::List().front(), high.get());
    d.Tap({540, 960});
    // Three events make a full tap: press, release and click.
    EXPECT_EQ(Events(highWidget).size(), 3u);
    EXPECT_TRUE(Events(lowWidget).empty());
    EXPECT_EQ(UIEventCamera::currentCamera(), high->cachedCamera());

    // With High out of the way the same point reaches the low widget. The count for the high one
    // stays at 3 because the log keeps the first tap.
    high->SetEnabled(false);
    d.Tap({540, 960});
    EXPECT_EQ(Events(lowWidget).size(), 3u);
    EXPECT_EQ(Events(highWidget).size(), 3u);
}

TEST_F(UIEventCameraTest, HiddenWidgetsAreNeverHitAndTheOneBehindReceives) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto clipPanelObject = Make("Clip");
    clipPanelObject->SetLayer(kSivrel);
    auto clipPanel = clipPanelObject->AddComponent<uikit::UIPanel>();
    clipPanel->SetClipping(uikit::Clipping::SoftClip);
    clipPanel->SetBaseClipRegion({0, 0, 200, 200});  // around the screen centre

    // One way for a widget to be out of reach at a point of the screen where nothing else differs
    // from an ordinary hit.
    struct Spot {
        const char* name;
        glm::vec2 screen;
        int layer;
        float alpha;
        bool underClipPanel;
    };
    // The reasons in turn: a layer that is not in the camera's mask, an alpha of 0, and a place
    // outside the clip region, which reaches only 100 to each side of the centre.
    const std::vector<Spot> spots = {
        {"NoEvent", {200, 300}, kSivrelNoEvent, 1, false},
        {"Transparent", {400, 300}, kSivrel, 0, false},
        {"Clipped", {800, 300}, kSivrel, 1, true},
    };
    std::vector<std::pair<host::ObjectPtr, host::ObjectPtr>> pairs;
    for (const auto& spot : spots) {
        // Depth 90 and z -20 put the front widget ahead on both counts, so only its being hidden
        // can let the one behind receive the tap.
        auto front = Widget(std::string(spot.name) + "Front", spot.screen, {100, 100}, spot.layer, 90, -20,
                            spot.underClipPanel ? clipPanelObject.get() : nullptr);
        front->GetComponent<uikit::UIWidget>()->SetAlpha(spot.alpha);
        pairs.emplace_back(front, Widget(std::string(spot.name) + "Behind", spot.screen));
    }
    // Inside the clip region the clipped kind is hit.
    auto inside = Widget("Inside", {540, 960}, {100, 100}, kSivrel, 90, -20, clipPanelObject.get());
    Frame();
    for (size_t i = 0; i < spots.size(); ++i) {
        SCOPED_TRACE(spots[i].name);
        d.Tap(spots[i].screen);
        EXPECT_TRUE(Events(pairs[i].first).empty());
        EXPECT_EQ(Events(pairs[i].second), (Strings{"OnPress(true)", "OnPress(false)", "OnClick()"}));
    }
    // This widget shares the panel, depth and z of the clipped one. Only its place inside the
    // region differs, so the clip test goes by position and does not shut out the whole panel.
    EXPECT_EQ(UIEventCamera::GetRaycastGo({540, 960}), inside.get());
}

TEST_F(UIEventCameraTest, TheHigherRaycastDepthWinsOverTheNearerWidget) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    // The first pair sets the two rules against each other: depth 10 at z 10 beats depth 5 at z
    // -10. In the second pair both depths are 3, so distance decides and z -10 wins.
    auto nearer = Widget("Nearer", {540, 960}, {100, 100}, kSivrel, 5, -10);
    auto farther = Widget("Farther", {540, 960}, {100, 100}, kSivrel, 10, 10);
    auto sameDepthFarther = Widget("SameDepthFarther", {800, 500}, {100, 100}, kSivrel, 3, 10);
    auto sameDepthNearer = Widget("SameDepthNearer", {800, 500}, {100, 100}, kSivrel, 3, -10);
    Frame();
    d.Tap({540, 960});
    EXPECT_EQ(Events(farther).size(), 3u);
    EXPECT_TRUE(Events(nearer).empty());
    EXPECT_EQ(UIEventCamera::GetRaycastGo({800, 500}), sameDepthNearer.get());
}

TEST_F(UIEventCameraTest, AFilteredClickReachesNeitherTheButtonNorTheGenericHandler) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto button = Widget("Button", {540, 960});
    auto other = Widget("Other", {100, 100});
    auto generic = Make("Generic");
    auto genericProbe = generic->AddComponent<EventProbe>();
    // The generic handler receives a copy of the messages sent to any object, so its probe shows
    // both taps in one list.
    UIEventCamera::SetGenericEventHandler(generic.get());
    // Refuses exactly one message, OnClick to the button, so the press and release there and the
    // click on the other widget still go through.
    UIEventCamera::canNotifyEvent() = [&](host::SceneObject* go, const std::string& name) {
        return !(go == button.get() && name == "OnClick");
    };
    int clicks = 0;
    uikit::UIEventListener::Get(*button)->onClick.Add([&](host::SceneObject*) { ++clicks; });
    Frame();
    d.Tap({540, 960});
    d.Tap({100, 100});
    // A refused message stays in the delivery log, marked as dropped, although no receiver gets
    // it.
    EXPECT_EQ(Events(button), (Strings{"OnPress(true)", "OnPress(false)", "OnClick() dropped"}));
    EXPECT_EQ(clicks, 0);
    // The OnSelect(false) at the end belongs to the second tap, when the selection moves to the
    // other widget.
    EXPECT_EQ(Probe(button)->heard,
              (Strings{"OnPress(true)", "OnSelect(true)", "OnPress(false)", "OnSelect(false)"}));
    // One OnClick only, from the second tap. In that tap the new widget gets its press first, then
    // the old selection is taken back, and then the new one is given.
    EXPECT_EQ(genericProbe->heard,
              (Strings{"OnPress(true)", "OnSelect(true)", "OnPress(false)", "OnPress(true)",
                       "OnSelect(false)", "OnSelect(true)", "OnPress(false)", "OnClick()"}));
    EXPECT_EQ(Events(other), (Strings{"OnPress(true)", "OnPress(false)", "OnClick()"}));
}

TEST_F(UIEventCameraTest, TheSecondRaycastFormLeavesHoverAndPressAlone) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto a = Widget("A", {300, 300});
    auto b = Widget("B", {700, 300});
    Frame();
    auto& input = d.Host().Input();
    // The pointer is held down on A while the queries run, so hover, press and selection all have
    // a value that a query could disturb.
    input.InjectPointerMove({300, 300});
    input.InjectButtonDown(0);
    Frame();
    ASSERT_EQ(UIEventCamera::hoveredObject(), a.get());
    ASSERT_EQ(UIEventCamera::pressedObject(), a.get());
    // The query does overwrite lastHit, as the point and collider below show, but hover, press and
    // selection stay on A.
    EXPECT_EQ(UIEventCamera::GetRaycastGo({700, 310}), b.get());
    EXPECT_EQ(UIEventCamera::pressedObject(), a.get());
    EXPECT_LT(glm::distance(UIEventCamera::lastHit().point, World({700, 310})), 1e-3f);
    EXPECT_EQ(UIEventCamera::lastHit().collider, b->GetComponent<host::BoxCollider>());
    EXPECT_EQ(UIEventCamera::hoveredObject(), a.get());
    EXPECT_EQ(UIEventCamera::selectedObject(), a.get());
    // With nothing at the point the query gives null and not the previous hit.
    EXPECT_EQ(UIEventCamera::GetRaycastGo({540, 1500}), nullptr);
    input.InjectButtonUp(0);
    Frame();
    EXPECT_EQ(Events(a), (Strings{"OnPress(true)", "OnPress(false)", "OnClick()"}));
    // B was the result of a query and so must have received nothing, not even one of the events
    // that Events leaves out by default.
    EXPECT_TRUE(Events(b, true).empty());
}

TEST_F(UIEventCameraTest, PointerButtonsHaveTheirTouchIdsDuringDispatch) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto w = Widget("W", {540, 960});
    Frame();
    // Negative ids stand for pointer buttons; 5 is a finger. Press and release of one tap must
    // carry the same id.
    d.Tap({540, 960}, -2);
    d.Tap({540, 960}, -3);
    d.Tap({540, 960}, 5);
    auto probe = Probe(w);
    std::vector<std::pair<std::string, int>> pressed;
    // The two lists run in parallel: touchIds[i] is the id that was current when heard[i] arrived.
    // Only entries that begin with OnPress are kept.
    for (size_t i = 0; i < probe->heard.size(); ++i)
        if (probe->heard[i].rfind("OnPress", 0) == 0)
            pressed.emplace_back(probe->heard[i], probe->touchIds[i]);
    EXPECT_EQ(pressed, (std::vector<std::pair<std::string, int>>{{"OnPress(true)", -2},
                                                                 {"OnPress(false)", -2},
                                                                 {"OnPress(true)", -3},
                                                                 {"OnPress(false)", -3},
                                                                 {"OnPress(true)", 5},
                                                                 {"OnPress(false)", 5}}));
    // After dispatch the id goes back to the value for no touch, so a handler cannot mistake an
    // old id for a current one.
    EXPECT_EQ(UIEventCamera::currentTouchID(), UIEventCamera::kNoTouch);
}

TEST_F(UIEventCameraTest, ThePassChainsRunOncePerFrameAroundAllDispatch) {
    // Two cameras are active, so a chain run per camera instead of per frame would show up as
    // doubled entries in the journal.
    EventCamera("Low", 10, 1 << kSivrel);
    EventCamera("High", 20, 1 << kSivrel);
    auto w = Widget("W", {540, 960});
    std::vector<std::string> journal;
    int escapeFrames = 0;
    // The number that Add returns is the key for removing this one handler later.
    const int first = UIEventCamera::preEventProcessed().Add([&] { journal.push_back("pre1"); });
    UIEventCamera::preEventProcessed().Add([&] { journal.push_back("pre2"); });
    UIEventCamera::postEventProcessed().Add([&] {
        journal.push_back("post");
        if (d.Host().Input().GetKeyDown("escape")) ++escapeFrames;
    });
    uikit::UIEventListener::Get(*w)->onPress.Add(
        [&](host::SceneObject*, bool down) { journal.push_back(down ? "press" : "release"); });
    Frame();
    // Throws away what the setup frame wrote, so the journal holds only the frames of the tap.
    journal.clear();
    d.Tap({540, 960});
    // Two frames, each with the handlers before dispatch in the order they were added, then the
    // event, then the handler after it.
    EXPECT_EQ(journal, (Strings{"pre1", "pre2", "press", "post", "pre1", "pre2", "release", "post"}));
    journal.clear();
    UIEventCamera::preEventProcessed().Remove(first);
    d.Key("escape");
    // The key also takes two frames, down and up. The handler after dispatch runs in both but sees
    // the key go down in one, so escapeFrames is 1.
    EXPECT_EQ(journal, (Strings{"pre2", "post", "pre2", "post"}));
    EXPECT_EQ(escapeFrames, 1);
    // The selected widget hears the key.
    EXPECT_EQ(Events(w).back(), "OnKey(escape)");
}

TEST_F(UIEventCameraTest, AnEventCameraWithoutACameraIsSkippedWithOneWarning) {
    auto bare = Make("Bare")->AddComponent<UIEventCamera>();
    auto real = EventCamera("UICamera", 10, 1 << kSivrel);
    auto w = Widget("W", {540, 960});
    // Several frames pass, so a warning given once per frame would be counted three times or more.
    Frame(3);
    // The component without a camera is kept out of the list altogether, so the dump below also
    // has just one entry.
    EXPECT_EQ(UIEventCamera::List(), (std::vector<UIEventCamera*>{real.get()}));
    d.Tap({540, 960});
    EXPECT_EQ(Events(w).size(), 3u);
    size_t warnings = 0;
    for (const auto& log : d.Logs())
        if (log.text == "Failed to use the event camera on 'Bare': the object has no camera.") ++warnings;
    EXPECT_EQ(warnings, 1u);
    const auto dump = UIEventCamera::Dump();
    ASSERT_EQ(dump.size(), 1u);
    EXPECT_EQ(dump[0]["eventReceiverMask"], 1 << kSivrel);
    EXPECT_EQ(dump[0]["useTouch"], true);
}

TEST_F(UIEventCameraTest, AHoverOfOneSecondShowsTheTooltipUntilThePointerMoves) {
    EventCamera("UICamera", 10, 1 << kSivrel);
    auto w = Widget("W", {540, 960});
    Frame();
    d.Host().Input().InjectPointerMove({540, 960});
    Frame();
    // Twenty frames of 0.1 s are two seconds.
    d.PumpFrames(20, 0.1);  // well past one second
    EXPECT_EQ(UIEventCamera::tooltipObject(), w.get());
    // Five pixels keep the pointer over the widget, so it is the movement that hides the tooltip
    // and not the loss of hover.
    d.Host().Input().InjectPointerMove({545, 960});
    Frame();
    EXPECT_EQ(UIEventCamera::tooltipObject(), nullptr);
    // One OnTooltip(true) in two seconds: the tooltip is announced once and not again in each
    // frame. There is no OnHover(false), as the pointer never left.
    EXPECT_EQ(Events(w, true), (Strings{"OnHover(true)", "OnTooltip(true)", "OnTooltip(false)"}));
}

TEST_F(UIEventCameraTest, TemplatesSetTheMaskAndSwitchesAndTheDumpShowsThem) {
    // Touch and keyboard are left out on purpose, to show that a switch the template does not name
    // keeps its default of true.
    auto object = d.Host().InstantiateTree(nlohmann::json::parse(R"({"name": "UICamera", "components": [
        {"type": "Camera", "depth": 10},
        {"type": "UIEventCamera", "eventReceiverMask": 256, "useMouse": false, "useController": false}]})"));
    auto events = object->GetComponent<UIEventCamera>();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->eventReceiverMask, 256);
    EXPECT_FALSE(events->useMouse);
    EXPECT_TRUE(events->useTouch);
    EXPECT_TRUE(events->useKeyboard);
    EXPECT_FALSE(events->useController);
    const auto dump = uikit::Dump(*object);
    // Stays null if the dump has no such component, and the comparisons below then fail.
    nlohmann::ordered_json entry;
    for (const auto& c : dump["components"])
        if (c["type"] == "UIEventCamera") entry = c;
    EXPECT_EQ(entry["eventReceiverMask"], 256);
    EXPECT_EQ(entry["useMouse"], false);
    EXPECT_EQ(entry["useTouch"], true);
    // A clone keeps them.
    auto copy = d.Host().Instantiate(*object);
    EXPECT_FALSE(copy->GetComponent<UIEventCamera>()->useMouse);
    // A switch that is not true or false fails the build.
    EXPECT_THROW(d.Host().InstantiateTree(nlohmann::json::parse(
                     R"({"name": "Bad", "components": [{"type": "UIEventCamera", "useTouch": 1}]})")),
                 std::exception);
    // The rejected template must leave no object in the scene.
    EXPECT_FALSE(d.Host().Find("Bad"));
}

}  // namespace
}  // namespace uikittest
