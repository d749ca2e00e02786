// Lua handlers of a window's widgets: each kind hooked through the window's
// UIBase reaches its Lua function, target first, with the event's values
// in order; removing and clearing stop them and let the references go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowEventFixture.h"

namespace uitest {
namespace {

using Lines = std::vector<std::string>;

// Hooks Lua functions to a window's widgets by running script text, fires the events through
// simulated input or the widgets themselves, and compares the lines the handlers logged. A table
// of handler kinds runs one shared add, fire and remove scenario; the other tests cover call
// order, clearing, rejected arguments, raising handlers, a closed VM and a destroyed component.
// Many of them count the live Lua references before hooking and again after letting go, so a
// leaked function or target shows up as a difference. Taking the log also empties it, so each
// comparison sees only what happened since the previous one.
class WindowEventTest : public WindowEventFixture {};

// One kind of handler: how a script hooks F and takes it off, the event
// that fires it, and what F logs.
struct Kind {
    // Doubles as the suffix of the generated test's name, so it must be unique and made of letters
    // and digits. Names containing "Click" also get the handler that logs sounds.
    const char* name;
    // Script text run as it stands; it relies on the globals W, T and the widgets published by the
    // fixture, and on F and G defined by the test.
    const char* add;
    const char* remove;
    // Runs up to three times in one test, so it has to cause a real change each time and produce
    // the same lines. The slider, for instance, flips between 0.25 and 0.75 because setting an
    // equal value would be no change.
    std::function<void(WindowEventTest&)> fire;
    // The lines one firing logs: the tag, the target, then the event's values. It must be exact,
    // since the whole log is compared.
    Lines heard;
};

void Drag(WindowEventTest& t);
// A nil target is still passed and logged as "nil", which keeps the later arguments in place. In
// "f T Btn sounds:12;" the effect is already listed when the handler runs, so the sound is
// requested before the call; id 0 requests none. One tap gives two press lines, true on the way
// down and false on the way up, each ending with the number given at registration.
const Kind kKinds[] = {
    {"Click",
     "W:AddLuaClick(Btn, F, nil, 0)",
     "W:RemoveLuaClick(Btn, F)",
     [](auto& t) { t.Tap(); },
     {"f nil Btn sounds:"}},
    {"ClickWithSound",
     "W:AddLuaClick(Btn, F, T, 12)",
     "W:RemoveLuaClick(Btn, F)",
     [](auto& t) { t.Tap(); },
     {"f T Btn sounds:12;"}},
    {"ParamClick",
     "W:AddLuaParamClick(Btn, F, T, 'p', 0)",
     "W:RemoveLuaClick(Btn, F)",
     [](auto& t) { t.Tap(); },
     {"f T Btn p sounds:"}},
    {"Press",
     "W:AddLuaButtonPressFunc(Btn, F, T, 5)",
     "W:RemoveLuaButtonPressFunc(Btn, F)",
     [](auto& t) { t.Tap(); },
     {"f T Btn true 5", "f T Btn false 5"}},
    {"Drag",
     "W:AddLuaDrag(Btn, F, T, 'p')",
     "W:RemoveLuaDrag(Btn, F)",
     Drag,
     {"f T Btn (3,-2) p", "f T Btn (3,-2) p", "f T Btn (3,-2) p"}},
    {"DragStartAndEnd",
     "W:AddLuaDragStart(Btn, F, T, 'p'); W:AddLuaDragEnd(Btn, G, T, 'q')",
     "W:RemoveLuaDragStart(Btn, F); W:RemoveLuaDragEnd(Btn, G)",
     Drag,
     {"f T Btn p", "g T Btn q"}},
    {"Scroll",
     "W:AddLuaScroll(Btn, F, T)",
     "W:RemoveLuaScroll(Btn, F)",
     [](auto& t) { t.driver.Wheel(t.Centre(), 0.5f); },
     {"f T Btn 0.5"}},
    {"Slider",
     "W:AddLuaSliderValChanged(Slider, F, T)",
     "W:RemoveLuaSliderValChanged(Slider, F)",
     [](auto& t) { t.slider->SetValue(t.slider->Value() > 0.5f ? 0.25f : 0.75f); },
     {"f T"}},
    {"Input",
     "W:AddInputChangeEvent(Input, F, T)",
     "W:RemoveInputChangeEvent(Input, F)",
     [](auto& t) { t.input->SetValue(t.input->Value() + "x"); },
     {"f T"}},
    {"Popup",
     "W:AddPopupListChangeEvent(Popup, F, T)",
     "W:RemovePopupListChangeEvent(Popup, F)",
     [](auto& t) {
         // Back to "One" unheard, so choosing "Two" is a change.
         const auto heard = t.popup->onChange;
         // The copied handler list is put back after the silent reset. From the second firing on,
         // the list already stands at "Two", and choosing it again would otherwise change nothing.
         t.popup->onChange.Clear();
         t.popup->SetValue("One");
         t.popup->onChange = heard;
         // Indices start at 0, so 1 picks "Two" from {"One", "Two"}.
         t.popup->Select(1);
     },
     {"f T Two"}},
    {"Anchor",
     "W:AddAnchorLuaCallback(Btn, F, T)",
     "W:RemoveAnchorLuaCallback(Btn, F)",
     [](auto& t) { t.button->template GetComponent<uikit::UIWidget>()->UpdateAnchors(); },
     {"f T"}},
};

// Four mouse steps of (3, -2): the drag starts once the first two passed
// the threshold, and each later step is one drag.
void Drag(WindowEventTest& t) {
    // An offset of (12, -8) over 4 steps is (3, -2) a step, the delta the Drag row expects. That
    // row hears three lines rather than four because movement before the threshold is passed is
    // not reported as a drag.
    const glm::vec2 from = t.Centre();
    t.driver.Drag(from, from + glm::vec2(12, -8), 4, -1);
}

// Derives from WindowEventTest so that a Kind's fire function can be handed the running test
// itself.
class WindowEventKindTest : public WindowEventTest, public ::testing::WithParamInterface<Kind> {};

// Takes each kind through hook twice, fire, remove, fire, remove again, hook, fire. Identity is
// the function: hooking F again for the same object and event must not add a second call, and one
// removal must undo both registrations.
TEST_P(WindowEventKindTest, TheEventReachesTheFunctionOnceEvenWhenHookedTwiceAndRemovalStopsIt) {
    const Kind& kind = GetParam();
    Run("F = ClickHandler('f')");
    // Kinds without "Click" in their name swap F for the plain handler, as the sound suffix would
    // not match their expected lines. G is needed only by the row that hooks a drag's start and
    // end together.
    if (std::string(kind.name).find("Click") == std::string::npos) Run("F = Handler('f'); G = Handler('g')");
    // Counted before the first hook, so the comparison after the removal covers both
    // registrations, the replaced one included.
    const int before = LiveRefs();
    // The second registration replaces the first without an error.
    Run(kind.add);
    Run(kind.add);
    // The click handler logs every sound recorded so far, so older records have to go before the
    // event is fired.
    driver.Host().Records().Clear();
    kind.fire(*this);
    EXPECT_EQ(TakeLog(), kind.heard);
    EXPECT_TRUE(scriptErrors.empty());

    // One removal leaves nothing hooked and gives the references back.
    Run(kind.remove);
    EXPECT_EQ(LiveRefs(), before);
    kind.fire(*this);
    EXPECT_EQ(TakeLog(), Lines{});
    // Removing again, or what was never added, does nothing.
    Run(kind.remove);
    EXPECT_TRUE(scriptErrors.empty());

    // Hooked again after the removal: one call per event.
    Run(kind.add);
    // Without this, the second round of ClickWithSound would log "sounds:12;12;", the first tap's
    // effect included.
    driver.Host().Records().Clear();
    kind.fire(*this);
    EXPECT_EQ(TakeLog(), kind.heard);
}

// The generator names each case after its row, so a failure reads as the kind of handler rather
// than an index.
INSTANTIATE_TEST_SUITE_P(Kinds, WindowEventKindTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowEventTest, TwoFunctionsOnOneObjectAndEventAreEachCalledOnce) {
    Run("A = Handler('a'); B = Handler('b')");
    Run("W:AddLuaClick(Btn, A, T, 0); W:AddLuaParamClick(Btn, B, nil, 'p', 0)");
    Run("W:AddLuaSliderValChanged(Slider, A, T); W:AddLuaSliderValChanged(Slider, B, nil)");
    Tap();
    slider->SetValue(0.1f);
    // Handlers run in the order they were hooked. Plain and parameter clicks share that order, and
    // only the latter adds its "p"; slider handlers receive the target alone.
    EXPECT_EQ(TakeLog(), (Lines{"a T Btn", "b nil Btn p", "a T", "b nil"}));
    // Taking one off leaves the other hooked.
    Run("W:RemoveLuaClick(Btn, A); W:RemoveLuaSliderValChanged(Slider, B)");
    Tap();
    slider->SetValue(0.2f);
    // A was taken off the click and B off the slider, so the opposite one is left on each. The
    // slider moves from 0.1 to 0.2 to make this a change.
    EXPECT_EQ(TakeLog(), (Lines{"b nil Btn p", "a T"}));

    // Anchor updates also run in the frames a tap takes: fired directly.
    auto widget = button->GetComponent<uikit::UIWidget>();
    Run("W:AddAnchorLuaCallback(Btn, A, T); W:AddAnchorLuaCallback(Btn, B, nil)");
    widget->UpdateAnchors();
    EXPECT_EQ(TakeLog(), (Lines{"a T", "b nil"}));
    Run("W:RemoveAnchorLuaCallback(Btn, A)");
    widget->UpdateAnchors();
    EXPECT_EQ(TakeLog(), (Lines{"b nil"}));
}

TEST_F(WindowEventTest, AnchorHandlersKeepTheRectanglesOwnActionAndMayUnhookThemselves) {
    auto widget = button->GetComponent<uikit::UIWidget>();
    int own = 0;
    // Set before any script handler is hooked, so hooking must add to this callback rather than
    // replace it.
    widget->OnAnchorCallback = [&own] { ++own; };
    // Unhooks itself in the middle of a pass. The handler after it must still run in that same
    // pass, and Once must be gone from the next.
    Run("Once = function(t) Rec('once'); W:RemoveAnchorLuaCallback(Btn, Once) end");
    Run("W:AddAnchorLuaCallback(Btn, Once, nil); W:AddAnchorLuaCallback(Btn, Handler('after'), nil)");
    widget->UpdateAnchors();
    widget->UpdateAnchors();
    // First pass: "once", "after nil". Second pass: "after nil" only. The native callback runs in
    // both, hence own == 2.
    EXPECT_EQ(TakeLog(), (Lines{"once", "after nil", "after nil"}));
    EXPECT_EQ(own, 2);
}

TEST_F(WindowEventTest, ClearingClicksUnhooksThemAndLetsTheirFunctionsGo) {
    auto other = driver.Host().CreateObject("Other", window->Object());
    Publish("Other", luab::Value::Object(other));
    const int before = LiveRefs();
    Run("W:AddLuaClick(Btn, Handler('a'), T, 0); W:AddLuaParamClick(Btn, Handler('b'), T, 'p', 0)");
    Run("W:AddLuaButtonPressFunc(Btn, Handler('press'), nil, 0)");
    // A click on a second object shows that clearing Btn leaves other objects alone, and gives the
    // later clear-all something to remove.
    Run("W:AddLuaClick(Other, Handler('other'), nil, 0)");

    // Drops both the plain and the parameter click of this object, while its press handler stays
    // hooked.
    Run("W:ClearLuaButtonClick(Btn)");
    Tap();
    EXPECT_EQ(TakeLog(), (Lines{"press nil Btn true 0", "press nil Btn false 0"})) << "only clicks go";
    EXPECT_TRUE(scriptErrors.empty());
    ASSERT_NE(window->mButtonEvents.Find(*button), nullptr) << "the object's record stays";
    EXPECT_TRUE(window->mButtonEvents.Find(*button)->empty());
    EXPECT_TRUE(uikit::UIEventListener::Get(*button)->onClick.Empty());

    Run("W:ClearAllLuaClick()");
    EXPECT_TRUE(window->mButtonEvents.Empty());
    EXPECT_TRUE(uikit::UIEventListener::Get(*other)->onClick.Empty());
    // The press handler was hooked with a nil target, so it accounts for a single reference; the
    // functions and targets of the three clicks have been given back.
    EXPECT_EQ(LiveRefs(), before + 1) << "only the press handler is left";
}

// Each row runs one call and names the text its error must contain; an empty text means the call
// must run through. The checks after the loop then show that no rejected call left a record, a
// hook or a reference behind.
TEST_F(WindowEventTest, BadArgumentsRaiseNamingTheOperationAndRecordNothing) {
    Run("F = Handler('f')");
    const int before = LiveRefs();
    const struct {
        const char* code;
        const char* error;
    } cases[] = {
        {"W:AddLuaClick(nil, F, T, 0)", "AddLuaClick: the object is nil"},
        {"W:AddLuaClick(Btn, nil, T, 0)", "AddLuaClick: the function is nil"},
        {"W:AddLuaClick(Btn, F, 5, 0)", "AddLuaClick: the target must be a table or nil"},
        {"W:AddLuaParamClick(Btn, F, 'x', 'p', 0)", "AddLuaParamClick: the target must be a table or nil"},
        {"W:AddLuaButtonPressFunc(nil, F, T, 0)", "AddLuaButtonPressFunc: the object is nil"},
        {"W:AddLuaDrag(Btn, {}, T, 0)", "AddLuaDrag: the handler must be a Lua function"},
        {"W:AddLuaDragStart(Btn, nil, T, 0)", "AddLuaDragStart: the function is nil"},
        {"W:AddLuaDragEnd(nil, F, T, 0)", "AddLuaDragEnd: the object is nil"},
        {"W:AddLuaScroll(nil, F, T)", "AddLuaScroll: the object is nil"},
        {"W:AddLuaSliderValChanged(Slider, nil, T)", "AddLuaSliderValChanged: the function is nil"},
        {"W:AddInputChangeEvent(nil, F, T)", "AddInputChangeEvent: the object is nil"},
        {"W:AddPopupListChangeEvent(Popup, nil, T)", "AddPopupListChangeEvent: the function is nil"},
        {"W:AddAnchorLuaCallback(Btn, F, true)", "AddAnchorLuaCallback: the target must be a table or nil"},
        {"W:RemoveLuaClick(nil, F)", "RemoveLuaClick: the object is nil"},
        {"W:RemoveLuaScroll(Btn, nil)", "RemoveLuaScroll: the function is nil"},
        {"W:RemoveLuaSliderValChanged(nil, F)", "RemoveLuaSliderValChanged: the object is nil"},
        {"W:ClearLuaButtonClick(nil)", "ClearLuaButtonClick: the object is nil"},
        {"W:AddLuaWrapItem(7, nil, F, nil)", "AddLuaWrapItem: the parent is nil"},
        {"W:AddLuaWrapItem(7, Btn.transform, F, nil)", "AddLuaWrapItem: the parent has no recycling list"},
        {"W:RemoveLuaWrapItem(nil)", "RemoveLuaWrapItem: the child is nil"},
        // Removing what was never added does nothing.
        {"W:RemoveLuaDrag(Plain, F)", ""},
        {"W:RemovePopupListChangeEvent(Popup, F)", ""},
        // Without a slider nothing at all happens, whatever else is passed.
        {"W:AddLuaSliderValChanged(nil, F, T)", ""},
        {"W:AddLuaSliderValChanged(nil, nil, 5)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The error is caught inside the script and returned as text, so one failing call does not
        // stop the remaining rows.
        const std::string error = ErrorOf(c.code);
        // Every string contains the empty string, so rows that expect no error need an exact
        // comparison; a search would pass whatever was raised.
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
    // A braced list of pointers needs one common type, so the maps checked in this loop must share
    // theirs. The slider, input and popup records are checked one by one below.
    for (auto* map : {&window->mButtonEvents, &window->mButtonPressEvents, &window->mButtonDragEvents,
                      &window->mButtonDragStartEvents, &window->mButtonDragEndEvents,
                      &window->mButtonScrollEvents, &window->mAnchorEvents})
        EXPECT_TRUE(map->Empty());
    EXPECT_TRUE(window->mSliderValChangedEvents.Empty());
    EXPECT_TRUE(window->mInputChangeEventMap.Empty());
    EXPECT_TRUE(window->mPopupEvents.Empty());
    EXPECT_TRUE(window->ChildrenDynamicAdd().empty());
    EXPECT_TRUE(slider->onChange.Empty());
    EXPECT_EQ(LiveRefs(), before);
    // A real tap confirms that none of the rejected click or press calls left a live hook on the
    // button.
    Tap();
    EXPECT_EQ(TakeLog(), Lines{});
}

// The plain object has no widget to anchor, so hooking it is quietly ignored: no error, no record
// and no reference held. Removing is just as quiet.
TEST_F(WindowEventTest, AnObjectWithoutAnAnchoredRectangleRecordsNoAnchorHandler) {
    Run("F = Handler('f')");
    const int before = LiveRefs();
    EXPECT_EQ(ErrorOf("W:AddAnchorLuaCallback(Plain, F, T)"), "");
    EXPECT_TRUE(window->mAnchorEvents.Empty());
    EXPECT_EQ(LiveRefs(), before);
    EXPECT_EQ(ErrorOf("W:RemoveAnchorLuaCallback(Plain, F)"), "");
}

TEST_F(WindowEventTest, ARaisingHandlerIsReportedAndThePassGoesOn) {
    Run("W:AddLuaClick(Btn, Raiser('r'), nil, 0); W:AddLuaParamClick(Btn, Handler('next'), nil, 'p', 0)");
    Run("W:AddLuaSliderValChanged(Slider, Raiser('s'), nil)");
    // The second round shows that a handler which raised stays hooked. The slider goes to 0.3 and
    // then 0.6 so that both rounds are changes.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Tap();
        slider->SetValue(round == 0 ? 0.3f : 0.6f);
        // Raiser logs its tag before raising, so "r" appears although the call fails, and "next"
        // shows that the click pass carried on.
        EXPECT_EQ(TakeLog(), (Lines{"r", "next nil Btn p", "s"}));
    }
    EXPECT_EQ(HostLogCount("handler r failed"), 2u);
    EXPECT_EQ(HostLogCount("handler s failed"), 2u);
    // Two raising handlers over two rounds make 4 failures, each reported with at least one
    // traceback.
    EXPECT_GE(HostLogCount("stack traceback"), 4u);
}

TEST_F(WindowEventTest, HandlersWhoseVmClosedAreSkipped) {
    Run("W:AddLuaClick(Btn, Handler('f'), T, 0); W:AddLuaSliderValChanged(Slider, Handler('s'), T)");
    // The window code is detached from the state before the state is closed, so it no longer
    // refers to a VM that is going away.
    FrameWork::WindowLua::UseState(nullptr);
    state->Dispose();
    // The native hooks are still on the button and the slider, so both events do reach them; they
    // must notice that the VM has closed and skip the call without reporting an error.
    Tap();
    slider->SetValue(0.42f);
    EXPECT_TRUE(scriptErrors.empty());
}

TEST_F(WindowEventTest, TheRecordsAndTheirReferencesGoWithTheComponent) {
    Run("F = Handler('f')");
    const int before = LiveRefs();
    // The hooks belong to a component on another object, so the button and the slider outlive the
    // component that recorded them.
    auto other = driver.Host().CreateObject("Other")->AddComponent<FrameWork::UIBase>();
    {
        // The block ends the lives of these two local references; held any longer, they would keep
        // the count above its starting value in the check below.
        luab::Ref f = state->GetFunction("F");
        luab::Ref t = state->GetTable("T");
        other->AddLuaClick(button.get(), f, t, 0);
        other->AddLuaSliderValChanged(slider.get(), f, t);
    }
    Tap();
    EXPECT_EQ(TakeLog(), Lines{"f T Btn"});
    driver.Host().DestroyImmediate(other->Object());
    // The test's own pointer would keep the component alive after its object is destroyed, so it
    // is let go before the references are counted.
    other.reset();
    EXPECT_EQ(LiveRefs(), before);
    // The widgets are still there and still fire, so an empty log means that the component's end
    // took its hooks off them.
    Tap();
    slider->SetValue(0.9f);
    EXPECT_EQ(TakeLog(), Lines{});
    EXPECT_TRUE(scriptErrors.empty());
}

}  // namespace
}  // namespace uitest
