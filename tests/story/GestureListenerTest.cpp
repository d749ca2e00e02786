// GestureListener from real scripts: its hold on the recognizer's 39 events,
// taps and one-finger drags forwarded to the functions scripts register,
// the switches, registration and removal by function, the argument checks,
// script-made callbacks, the picking camera across scene changes, and what
// the VM's close leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GestureFixture.h"
#include "platform/graphics/Camera.h"

namespace storytest {
namespace {

using gesture::GestureEvent;

// Drives a GestureListener from real Lua scripts and checks both what the scripts note and what
// the listener's lists and maps hold. SetUp puts the listener in the script global L, and the
// tests register functions of the Gestures table through it. Gestures arrive in two ways: the
// driver plays finger input, while Raise fires one named event directly. Log() answers the notes
// made since it was last called, joined by commas, so each check covers only the steps after the
// previous Log().
class GestureListenerTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        // Needs the base SetUp first: the script wants a running VM and a live listener, as
        // Instance reads nil without one.
        Run("L = GestureListener.Instance");
    }
};

TEST_F(GestureListenerTest, EnablingHoldsOneHandlerOnEachOfTheThirtyNineEvents) {
    EXPECT_EQ(39, recognizer->TotalSubscribers());
    // The total alone would also be 39 with two handlers on one event and none on another, so each
    // event is counted by itself.
    for (auto event : gesture::AllGestureEvents()) EXPECT_EQ(1, recognizer->SubscriberCount(event));
    Run("L:AddLuaSimpleTap(Gestures.tap, Gestures.owner)");
    listener->SetEnabled(false);
    EXPECT_EQ(0, recognizer->TotalSubscribers());
    // The count must come back to 39, not 78 or less: enabling puts on exactly the handlers that
    // disabling took off.
    listener->SetEnabled(true);
    EXPECT_EQ(39, recognizer->TotalSubscribers());
    driver->Tap({5, 6});
    EXPECT_EQ("tap owner SimpleTap 5,6", Log()) << "the registration survived the disable";
    Host().Destroy(listenerObject.get());
    // A frame runs before the checks, so they hold whether Destroy acts at once or at the end of
    // the frame.
    Frames(1);
    EXPECT_EQ(0, recognizer->TotalSubscribers());
    EXPECT_TRUE(Eval("GestureListener.Instance == nil").AsBool());
    EXPECT_EQ(nullptr, Lumara::GestureListener::Instance);
}

TEST_F(GestureListenerTest, TapsAndOneFingerDragsReachTheirFunctionsWithTheRecord) {
    Run(R"(
        L:AddLuaSimpleTap(Gestures.tap, Gestures.owner)
        L:AddLuaDragStart(Gestures.start, nil)
        L:AddLuaDrag(Gestures.move, Gestures.owner)
        L:AddLuaDragEnd(Gestures.finish, Gestures.owner)
    )");
    driver->Tap({30, 40});
    EXPECT_EQ("tap owner SimpleTap 30,40", Log());
    // Two steps over 40 units put the finger at 20 and then 40. The first step becomes DragStart
    // at 20,0 and raises no Drag of its own; the second is the only Drag, and the lift reports the
    // last place, 40,0.
    driver->Drag({0, 0}, {40, 0}, 2);
    EXPECT_EQ("start nil DragStart 20,0, move owner Drag 40,0, finish owner DragEnd 40,0", Log());

    Run("L.IsSimpleTapEnable = false");
    driver->Tap({30, 40});
    EXPECT_EQ("", Log());
    Run("L.IsSimpleTapEnable = true");
    // A new position tells this tap from the swallowed one: a late delivery of the first would
    // show as 30,40.
    driver->Tap({31, 41});
    EXPECT_EQ("tap owner SimpleTap 31,41", Log()) << "forwarding resumes without a new registration";

    Run("L.IsDragEnable = false");
    driver->Drag({0, 0}, {40, 0}, 2);
    // The log is not read between the drag and the tap, so the single expected line proves both
    // that the drag was held back and that the tap got through.
    driver->Tap({32, 42});
    EXPECT_EQ("tap owner SimpleTap 32,42", Log()) << "the drag switch leaves taps alone";
    Run("L.IsDragEnable = true");
    EXPECT_FALSE(Eval("L.IsDragEnable == false").AsBool());

    // Two-finger drags, and every event but the four, call nothing.
    auto& input = Host().Input();
    input.InjectTouchDown(0, {0, 0});
    input.InjectTouchDown(1, {50, 0});
    Frames(1);
    // Both fingers move by the same 20 units per frame and stay 50 apart, which makes this a
    // two-finger drag and not a pinch.
    for (float y : {20.0f, 40.0f}) {
        input.InjectTouchMove(0, {0, y});
        input.InjectTouchMove(1, {50, y});
        Frames(1);
    }
    input.InjectTouchUp(0, {0, 40});
    input.InjectTouchUp(1, {50, 40});
    Frames(2);
    // All four functions are still registered and both switches are on again, so the empty log
    // below is due to the kind of gesture alone. Of the 39 events, 35 are raised here.
    for (auto event : gesture::AllGestureEvents())
        if (event != GestureEvent::SimpleTap && event != GestureEvent::DragStart &&
            event != GestureEvent::Drag && event != GestureEvent::DragEnd)
            Raise(event);
    EXPECT_EQ("", Log());
}

TEST_F(GestureListenerTest, RegistrationAndRemovalGoByFunctionAndGesture) {
    struct Case {
        const char* what;
        const char* script;
        const char* afterTapAndDrag;
    };
    // The cases share one listener and must run in this order, each starting from what the earlier
    // ones left. Adding tap twice gives two list entries but one map entry, which stands for the
    // second. The first removal takes out that callback and the map entry, so the next removal
    // finds nothing to go by.
    const std::vector<Case> cases = {
        {"twice for taps: called twice",
         "L:AddLuaSimpleTap(Gestures.tap, nil) L:AddLuaSimpleTap(Gestures.tap, nil)",
         "tap nil SimpleTap 1,2, tap nil SimpleTap 1,2"},
        {"one removal leaves one", "L:RemoveLuaSimpleTap(Gestures.tap)", "tap nil SimpleTap 1,2"},
        {"a second removal changes nothing: the first registration stays",
         "L:RemoveLuaSimpleTap(Gestures.tap)", "tap nil SimpleTap 1,2"},
        {"a function never registered", "L:RemoveLuaSimpleTap(Gestures.other)", "tap nil SimpleTap 1,2"},
        {"drag start and drag for the same function",
         "L:AddLuaDragStart(Gestures.other, nil) L:AddLuaDrag(Gestures.other, nil)",
         "tap nil SimpleTap 1,2, other nil DragStart 1,2, other nil Drag 1,2"},
        {"removed from drag start only", "L:RemoveLuaDragStart(Gestures.other)",
         "tap nil SimpleTap 1,2, other nil Drag 1,2"},
        {"removed from another gesture than its own", "L:RemoveLuaDragStart(Gestures.tap)",
         "tap nil SimpleTap 1,2, other nil Drag 1,2"},
    };
    for (const auto& c : cases) {
        Run(c.script);
        // Raised after every case, whichever gesture it touched, so a removal that reached into
        // another gesture's list would show up.
        Raise(GestureEvent::SimpleTap);
        Raise(GestureEvent::DragStart);
        Raise(GestureEvent::Drag);
        EXPECT_EQ(c.afterTapAndDrag, Log()) << c.what;
    }
    // The first tap registration is in the list still, but no longer in the
    // map: nothing can remove it by function now.
    EXPECT_EQ(1u, listener->onClick.size());
    EXPECT_EQ(0u, listener->luaClickCallBackDict.size());
    EXPECT_EQ(0u, listener->luaDragStartCallBackDict.size());
}

TEST_F(GestureListenerTest, AWrongArgumentCountRaisesAndRegistersNothing) {
    // The last call has the right count but passes Gestures.owner where the function belongs, so a
    // wrong first argument must raise as well.
    const std::vector<std::string> calls = {
        "L:AddLuaSimpleTap(Gestures.tap)",
        "L:AddLuaSimpleTap(Gestures.tap, nil, nil)",
        "L:AddLuaDragStart(Gestures.tap)",
        "L:AddLuaDrag(Gestures.tap, nil, 3)",
        "L:AddLuaDragEnd()",
        "L:AddLuaSimpleTap(Gestures.owner, nil)",
    };
    for (const auto& call : calls) EXPECT_NE("", ErrorOf(call)) << call;
    // The count in the message leaves out the listener that the colon passes. A function with no
    // owner therefore needs an explicit nil: leaving it out makes one argument of two.
    EXPECT_NE(std::string::npos,
              ErrorOf("L:AddLuaSimpleTap(Gestures.tap)").find("'AddLuaSimpleTap' takes 2"));
    Raise(GestureEvent::SimpleTap);
    Raise(GestureEvent::DragStart);
    Raise(GestureEvent::Drag);
    Raise(GestureEvent::DragEnd);
    EXPECT_EQ("", Log());
    EXPECT_TRUE(listener->luaClickCallBackDict.empty());

    Run("L:AddLuaSimpleTap(Gestures.tap, nil)");
    // One argument too many and one too few. The function is registered first, so a removal that
    // raised an error but still took it out would be noticed.
    for (const auto& call : {"L:RemoveLuaSimpleTap(Gestures.tap, nil)", "L:RemoveLuaSimpleTap()"})
        EXPECT_NE("", ErrorOf(call)) << call;
    Raise(GestureEvent::SimpleTap);
    EXPECT_EQ("tap nil SimpleTap 1,2", Log()) << "a refused removal removes nothing";
}

TEST_F(GestureListenerTest, AScriptMadeCallbackInTheListHearsTheGesture) {
    // The changed list is assigned back to L.onClick, so the script works whether reading the
    // field gives a copy or the list itself. A callback made this way gets the record alone, with
    // no owner in front of it.
    Run(R"(
        local made = GestureListener.VoidDelegate(function(g) note("made " .. g.type .. " " .. g.touchCount) end)
        local list = L.onClick
        list[#list + 1] = made
        L.onClick = list
    )");
    ASSERT_EQ(1u, listener->onClick.size());
    driver->Tap({3, 4});
    EXPECT_EQ("made SimpleTap 0", Log());
    EXPECT_NE("", ErrorOf("GestureListener.VoidDelegate(nil)"));
}

TEST_F(GestureListenerTest, AnEventReachesTheCallbacksPresentWhenItStartsAndOneThatFailsStopsNoOther) {
    Run(R"(
        function Gestures.greedy(t, g)
            note("greedy")
            L:RemoveLuaSimpleTap(Gestures.tap)
            L:AddLuaSimpleTap(Gestures.other, nil)
            error("greedy fails")
        end
        L:AddLuaSimpleTap(Gestures.greedy, nil)
        L:AddLuaSimpleTap(Gestures.tap, nil)
    )");
    // The event starts with greedy and tap in the list. Greedy removes tap, adds other and then
    // fails, yet tap is still called and other is not yet.
    Raise(GestureEvent::SimpleTap);
    EXPECT_EQ("greedy, tap nil SimpleTap 1,2", Log());
    EXPECT_TRUE(logs.Contains("greedy fails"));
    // Greedy has to go before the next event, or it would run again and add other a second time.
    // Only other is left.
    Run("L:RemoveLuaSimpleTap(Gestures.greedy)");
    Raise(GestureEvent::SimpleTap);
    EXPECT_EQ("other nil SimpleTap 1,2", Log());
}

TEST_F(GestureListenerTest, ThePickingCameraFollowsTheMainCameraAcrossSceneChanges) {
    Host().DontDestroyOnLoad(app.get());
    Host().DontDestroyOnLoad(listenerObject.get());
    Host().RegisterScene("Plain", {{"objects", nlohmann::json::array()}});
    Host().RegisterScene(
        "Lit",
        {{"objects",
          {{{"name", "Main Camera"}, {"tag", "MainCamera"}, {"components", {{{"type", "Camera"}}}}}}}});
    // Neither camera is marked to outlive a scene load, unlike the app and the listener, so both
    // die when the next scene loads.
    auto first = Host().CreateObject("First Camera")->AddComponent<host::Camera>();
    auto second = Host().CreateObject("Second Camera")->AddComponent<host::Camera>();
    recognizer->AddPickingCamera(first, true);
    recognizer->AddPickingCamera(second, true);
    Frames(2);
    ASSERT_EQ(2u, recognizer->PickingCameras().size());
    EXPECT_EQ(first, recognizer->FirstPickingCamera()->camera.lock()) << "a live first camera is left alone";

    // With no main camera the dead entries stay.
    ASSERT_TRUE(Host().LoadScene("Plain"));
    Frames(2);
    ASSERT_EQ(2u, recognizer->PickingCameras().size());
    EXPECT_FALSE(recognizer->FirstPickingCamera()->Alive());

    ASSERT_TRUE(Host().LoadScene("Lit"));
    Frames(1);
    auto main = host::Camera::Main();
    ASSERT_TRUE(main);
    // One entry, not three: the two dead ones give way to the new main camera.
    ASSERT_EQ(1u, recognizer->PickingCameras().size());
    EXPECT_EQ(main, recognizer->FirstPickingCamera()->camera.lock());
    EXPECT_FALSE(recognizer->FirstPickingCamera()->guiCamera);
}

TEST_F(GestureListenerTest, TheVmsCloseEmptiesTheListsAndNothingReachesItAfterARestart) {
    Run(R"(
        L:AddLuaSimpleTap(Gestures.tap, Gestures.owner)
        L:AddLuaDragStart(Gestures.start, nil)
        L:AddLuaDrag(Gestures.move, nil)
        L:AddLuaDragEnd(Gestures.finish, nil)
    )");
    lua->Close();
    EXPECT_TRUE(listener->onClick.empty() && listener->onDragStart.empty() && listener->onDrag.empty() &&
                listener->onDragEnd.empty());
    EXPECT_TRUE(listener->luaClickCallBackDict.empty() && listener->luaDragStartCallBackDict.empty() &&
                listener->luaDragCallBackDict.empty() && listener->luaDragEndCallBackDict.empty());
    // The restarted VM runs Main.lua but none of the registrations above, so any note logged from
    // here on would come from a callback left over from the closed VM.
    lua->StartLuaVM();
    lua->DoFile("Main.lua");
    driver->Tap({1, 1});
    driver->Drag({0, 0}, {40, 0}, 2);
    EXPECT_EQ("", Log());
    // An empty log could also mean that an old callback was called and failed, so the bridge's
    // failures are counted too.
    EXPECT_EQ(0u, bridgeLog.Count("Failed to call a Lua callback"));
    // Closing the VM drops the registered functions only; the listener keeps its own handlers on
    // the recognizer.
    EXPECT_EQ(39, recognizer->TotalSubscribers());
}

}  // namespace
}  // namespace storytest
