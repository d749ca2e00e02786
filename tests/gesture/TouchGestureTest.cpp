// The touch-gesture recognizer: frames of touches become its events (taps,
// one- and two-finger drags, cancels), its subscriber lists and counts, the
// picking-camera list, and where the component lives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gesture/TouchGesture.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

using gesture::Gesture;
using gesture::GestureEvent;
using gesture::TouchGesture;
using gesture::TouchPoint;
using Phase = TouchPoint::Phase;

// Subscribes one recorder to every event. It keeps all gestures in seen and writes their names,
// without the per-frame touch-down ones, into log, so a test can compare a whole sequence as one
// string.
class TouchGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        recognizer = d.Host().CreateObject("TouchGesture")->AddComponent<TouchGesture>();
        for (auto event : gesture::AllGestureEvents())
            recognizer->Subscribe(event, [this](const Gesture& g) {
                seen.push_back(g);
                // The per-frame "still down" events would drown the rest.
                if (g.type == GestureEvent::TouchDown || g.type == GestureEvent::TouchDown2Fingers) return;
                log += (log.empty() ? "" : " ") + std::string(gesture::GestureEventName(g.type));
            });
    }
    // Frames 1/30 s apart.
    void Frames(const std::vector<std::vector<TouchPoint>>& frames) {
        for (const auto& frame : frames) {
            // Time is handed in rather than read from a clock, which makes hold times exact. It
            // keeps growing across calls, so a later sequence never seems to begin before an
            // earlier one ended.
            recognizer->Feed(frame, now);
            now += 1.0 / 30.0;
        }
    }
    // Searches from the newest back and gives null if the event was never seen. The pointer leads
    // into seen, so the next recorded gesture may make it invalid.
    const Gesture* Last(GestureEvent type) const {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }

    testsupport::HostDriver d{"gesture"};
    std::shared_ptr<TouchGesture> recognizer;
    std::vector<Gesture> seen;
    std::string log;
    // Any start value works, as the checks depend on differences of time.
    double now = 10;
};

TouchPoint T(int finger, float x, float y, Phase phase) {
    return {finger, {x, y}, phase};
}

TEST_F(TouchGestureTest, FramesOfTouchesBecomeTheirGestures) {
    struct Case {
        const char* what;
        std::vector<std::vector<TouchPoint>> frames;
        const char* events;
    };
    // The limits show in pairs. A move of 3 is still a tap while one of 20 is a drag; a touch
    // ended after one frame is a tap, but one ended ten frames after it began, about 0.33 s, is
    // not. The first move past the distance gives DragStart alone, and Drag follows from the next
    // move on. Once two fingers were down, the one that remains causes no further one-finger
    // events, not even TouchUp, until all are lifted.
    const std::vector<Case> cases = {
        {"a tap",
         {{T(0, 10, 10, Phase::Began)}, {T(0, 10, 10, Phase::Ended)}},
         "TouchStart SimpleTap TouchUp"},
        {"a wobble under the drag distance is still a tap",
         {{T(0, 10, 10, Phase::Began)}, {T(0, 13, 10, Phase::Moved)}, {T(0, 13, 10, Phase::Ended)}},
         "TouchStart SimpleTap TouchUp"},
        {"a press held too long is no tap",
         {{T(0, 10, 10, Phase::Began)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Stationary)},
          {T(0, 10, 10, Phase::Ended)}},
         "TouchStart TouchUp"},
        {"a drag",
         {{T(0, 0, 0, Phase::Began)},
          {T(0, 20, 0, Phase::Moved)},
          {T(0, 40, 0, Phase::Moved)},
          {T(0, 40, 0, Phase::Stationary)},
          {T(0, 40, 0, Phase::Ended)}},
         "TouchStart DragStart Drag DragEnd TouchUp"},
        {"a drag released farther on moves once more",
         {{T(0, 0, 0, Phase::Began)}, {T(0, 20, 0, Phase::Moved)}, {T(0, 30, 0, Phase::Ended)}},
         "TouchStart DragStart Drag DragEnd TouchUp"},
        {"a cancelled touch",
         {{T(0, 0, 0, Phase::Began)}, {T(0, 0, 0, Phase::Canceled)}},
         "TouchStart Cancel"},
        {"a second finger ends the one-finger drag for good",
         {{T(0, 0, 0, Phase::Began)},
          {T(0, 20, 0, Phase::Moved)},
          {T(0, 20, 0, Phase::Stationary), T(1, 60, 0, Phase::Began)},
          {T(0, 20, 0, Phase::Stationary), T(1, 60, 0, Phase::Ended)},
          {T(0, 40, 0, Phase::Moved)},
          {T(0, 40, 0, Phase::Ended)},
          {}},
         "TouchStart DragStart DragEnd TouchStart2Fingers TouchUp2Fingers"},
        {"two fingers moving together drag with two fingers",
         {{T(0, 0, 0, Phase::Began), T(1, 50, 0, Phase::Began)},
          {T(0, 0, 20, Phase::Moved), T(1, 50, 20, Phase::Moved)},
          {T(0, 0, 40, Phase::Moved), T(1, 50, 40, Phase::Moved)},
          {T(0, 0, 40, Phase::Ended), T(1, 50, 40, Phase::Ended)},
          {}},
         "TouchStart2Fingers DragStart2Fingers Drag2Fingers DragEnd2Fingers TouchUp2Fingers"},
        {"after two fingers a tap needs every finger up first",
         {{T(0, 0, 0, Phase::Began), T(1, 50, 0, Phase::Began)},
          {T(0, 0, 0, Phase::Ended), T(1, 50, 0, Phase::Stationary)},
          {T(1, 50, 0, Phase::Ended)},
          {},
          {T(2, 5, 5, Phase::Began)},
          {T(2, 5, 5, Phase::Ended)}},
         "TouchStart2Fingers TouchUp2Fingers TouchStart SimpleTap TouchUp"},
    };
    for (const auto& c : cases) {
        log.clear();
        Frames(c.frames);
        // A frame without touches lets the recognizer see all fingers up, so that a two-finger
        // case does not hold back the gestures of the next one. An event that came late would show
        // in the log as well.
        Frames({{}});
        EXPECT_EQ(c.events, log) << c.what;
    }
}

TEST_F(TouchGestureTest, TheRecordOfADragTellsWhereItStartedAndHowFarItMoved) {
    Frames({{T(3, 100, 200, Phase::Began)},
            {T(3, 110, 200, Phase::Moved)},
            {T(3, 115, 204, Phase::Moved)},
            {T(3, 115, 204, Phase::Ended)}});
    // The pointers are fetched after the last frame, because recording another gesture could move
    // the vector's contents.
    const Gesture* start = Last(GestureEvent::DragStart);
    const Gesture* drag = Last(GestureEvent::Drag);
    const Gesture* end = Last(GestureEvent::DragEnd);
    ASSERT_TRUE(start && drag && end);
    EXPECT_EQ(glm::vec2(110, 200), start->position);
    EXPECT_EQ(glm::vec2(100, 200), start->startPosition);
    // The finger went from (100, 200) to (110, 200). DragStart already carries that step, while
    // its start position stays where the touch began.
    EXPECT_EQ(glm::vec2(10, 0), start->deltaPosition);
    EXPECT_EQ(glm::vec2(115, 204), drag->position);
    // The step since the frame before, (115, 204) minus (110, 200), and not the whole way from the
    // start.
    EXPECT_EQ(glm::vec2(5, 4), drag->deltaPosition);
    EXPECT_EQ(glm::vec2(100, 200), drag->startPosition);
    EXPECT_EQ(3, drag->fingerIndex);
    EXPECT_EQ(1, drag->touchCount);
    // The finger is already lifted when DragEnd is raised, so it no longer counts.
    EXPECT_EQ(0, end->touchCount);
    // The touch began on the first frame and ended on the fourth, three steps of 1/30 s later.
    EXPECT_NEAR(3.0 / 30.0, end->actionTime, 1e-4);
    EXPECT_EQ(nullptr, end->pickedObject);
}

TEST_F(TouchGestureTest, SubscribersAreCountedPerEventAndRemovedByTheirId) {
    const int before = recognizer->TotalSubscribers();
    // The fixture's recorder holds one subscription per event, which is why the counts below are
    // one higher than what the test adds itself.
    EXPECT_EQ(gesture::kGestureEventCount, before);
    const int a = recognizer->Subscribe(GestureEvent::Pinch, [](const Gesture&) {});
    const int b = recognizer->Subscribe(GestureEvent::Pinch, [](const Gesture&) {});
    // The recorder, a and b.
    EXPECT_EQ(3, recognizer->SubscriberCount(GestureEvent::Pinch));
    EXPECT_EQ(1, recognizer->SubscriberCount(GestureEvent::Twist));
    EXPECT_FALSE(recognizer->Unsubscribe(GestureEvent::Twist, a)) << "the id belongs to another event";
    EXPECT_TRUE(recognizer->Unsubscribe(GestureEvent::Pinch, a));
    // An id is used up by its removal; asking again gives false and leaves the other subscribers
    // alone.
    EXPECT_FALSE(recognizer->Unsubscribe(GestureEvent::Pinch, a));
    EXPECT_TRUE(recognizer->Unsubscribe(GestureEvent::Pinch, b));
    EXPECT_EQ(before, recognizer->TotalSubscribers());
    EXPECT_EQ(GestureEvent::UIElementTouchUp, gesture::GestureEventByName("UIElementTouchUp"));
    // An unknown name gives an empty optional rather than some default event.
    EXPECT_FALSE(gesture::GestureEventByName("Tap").has_value());
}

TEST_F(TouchGestureTest, AnEventReachesTheHandlersPresentWhenItStartsEvenIfOneFails) {
    std::vector<std::string> calls;
    // Declared ahead of the handlers because the first one refers to an id that is not known until
    // the second is subscribed.
    int second = 0;
    int added = 0;
    recognizer->Subscribe(GestureEvent::LongTap, [&](const Gesture&) {
        calls.push_back("first");
        // Changes the subscriber list in the middle of the event. Raise must therefore go through
        // the handlers as they were at its start: the removed one is still called and the new one
        // is not.
        recognizer->Unsubscribe(GestureEvent::LongTap, second);
        added =
            recognizer->Subscribe(GestureEvent::LongTap, [&](const Gesture&) { calls.push_back("added"); });
        // Thrown after the list was changed, so the test also shows that Raise logs the failure
        // and goes on to the next handler.
        throw std::runtime_error("first fails");
    });
    second = recognizer->Subscribe(GestureEvent::LongTap, [&](const Gesture&) { calls.push_back("second"); });
    Gesture g;
    g.type = GestureEvent::LongTap;
    recognizer->Raise(g);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), calls);
    EXPECT_TRUE(d.LogContains("first fails"));
    calls.clear();
    // The event itself removed the second handler, so taking out the added one leaves two.
    recognizer->Unsubscribe(GestureEvent::LongTap, added);
    EXPECT_EQ(2, recognizer->SubscriberCount(GestureEvent::LongTap)) << "the logger and the first";
}

TEST_F(TouchGestureTest, APickingCameraIsDeadOnceItsCameraOrItsObjectIsDestroyed) {
    auto first = d.Host().CreateObject("First")->AddComponent<host::Camera>();
    auto second = d.Host().CreateObject("Second")->AddComponent<host::Camera>();
    EXPECT_EQ(nullptr, recognizer->FirstPickingCamera());
    recognizer->AddPickingCamera(first, true);
    recognizer->AddPickingCamera(second, false);
    ASSERT_NE(nullptr, recognizer->FirstPickingCamera());
    EXPECT_TRUE(recognizer->FirstPickingCamera()->guiCamera);
    EXPECT_TRUE(recognizer->FirstPickingCamera()->Alive());
    // Destroy is followed by a pumped frame before the check, as it does not act at once like
    // DestroyImmediate. Here the object goes and takes its camera along; further down the camera
    // component alone is destroyed.
    d.Host().Destroy(first->Object());
    d.PumpFrames(1);
    // The entry stays in the list after its camera is gone, so FirstPickingCamera is still not
    // null and a caller has to ask Alive. The test's own handle keeps the pointer valid, so a live
    // pointer does not mean a live camera.
    EXPECT_FALSE(recognizer->FirstPickingCamera()->Alive());
    d.Host().Destroy(second.get());
    d.PumpFrames(1);
    EXPECT_FALSE(recognizer->PickingCameras()[1].Alive());
    recognizer->ClearPickingCameras();
    EXPECT_TRUE(recognizer->PickingCameras().empty());
}

TEST_F(TouchGestureTest, TouchesInjectedIntoTheHostBecomeGesturesFrameByFrame) {
    // The first frame starts the component, which raises Ready; clearing the log afterwards keeps
    // that out of the comparison.
    d.PumpFrames(1);
    log.clear();
    d.Tap({30, 40});
    EXPECT_EQ("TouchStart SimpleTap TouchUp", log);
    ASSERT_NE(nullptr, Last(GestureEvent::SimpleTap));
    EXPECT_EQ(glm::vec2(30, 40), Last(GestureEvent::SimpleTap)->position);
    log.clear();
    d.Drag({0, 0}, {60, 0}, 3);
    // Of the three moves the first becomes DragStart and the other two become Drag.
    EXPECT_EQ("TouchStart DragStart Drag Drag DragEnd TouchUp", log);
    EXPECT_EQ(glm::vec2(60, 0), Last(GestureEvent::DragEnd)->position);
    log.clear();
    d.Pinch({100, 100}, 40, 120, 3);
    d.PumpFrames(1);
    // A two-finger drag follows the point between the fingers. They move apart evenly here, so
    // that point does not move and no drag begins.
    EXPECT_EQ("TouchStart2Fingers TouchUp2Fingers", log) << "the fingers' middle stays put";
}

TEST(TouchGestureInstanceTest, TheRecognizerLivesOnTheTouchGestureObjectAndSaysItIsReady) {
    testsupport::HostDriver d{"gesture"};
    EXPECT_EQ(nullptr, TouchGesture::Current());
    // Current reports what exists and may be null, whereas Instance creates the object and its
    // component on first use and returns the same one afterwards.
    TouchGesture* made = TouchGesture::Instance();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, TouchGesture::Instance());
    auto object = d.Host().Find("TouchGesture");
    ASSERT_TRUE(object);
    EXPECT_EQ(made, object->GetComponent<TouchGesture>().get());
    int ready = 0;
    // Subscribed before the first frame, because Ready is raised once and a later subscriber would
    // miss it.
    made->Subscribe(GestureEvent::Ready, [&](const Gesture&) { ++ready; });
    d.PumpFrames(2);
    EXPECT_EQ(1, ready);
    d.Host().DestroyImmediate(object.get());
    // Destroying the object clears the current recognizer, so the next Instance call has to look
    // for or make one again.
    EXPECT_EQ(nullptr, TouchGesture::Current());

    // An object of that name made elsewhere (the launcher's) gets the component.
    auto launcherMade = d.Host().CreateObject("TouchGesture");
    EXPECT_EQ(launcherMade->GetComponent<TouchGesture>(), nullptr);
    // Instance takes the existing object by its name and adds the missing component to it.
    TouchGesture* second = TouchGesture::Instance();
    EXPECT_EQ(launcherMade->GetComponent<TouchGesture>().get(), second);
}

}  // namespace
