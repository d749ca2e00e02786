// The per-frame input state: injected events become the frame's touches,
// pointer, wheel and keys at the start of each Step, phases and deltas follow
// the fingers, and bad injections change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/host/Input.h"
#include "support/HostDriver.h"

namespace {

using host::TouchPhase;

// Injected events wait until the driver runs a frame, so the tests inject first, pump, then read
// the state that the last frame left behind.
class InputTest : public ::testing::Test {
protected:
    host::Input& In() { return d.Host().Input(); }
    testsupport::HostDriver d{"input"};
};

// What a component sees of the input while the frame runs.
class TouchWatcher : public host::Component {
public:
    void OnUpdate() override {
        const auto& input = host::Host::Current().Input();
        // Canceled stands for a frame without touches, so there is one entry for each update and
        // back() belongs to the latest frame.
        seen.push_back(input.TouchCount() > 0 ? input.GetTouch(0).phase : TouchPhase::Canceled);
    }
    std::vector<TouchPhase> seen;
};

TEST_F(InputTest, AFingerGoesThroughItsPhasesWithDeltasSinceTheLastFrame) {
    struct Frame {
        // Run just before the frame whose touch is then compared with the rest of the row. The
        // rows build on each other, since the finger keeps its state between them.
        std::function<void(host::Input&)> inject;
        TouchPhase phase;
        glm::vec2 position;
        glm::vec2 delta;
    };
    const std::vector<Frame> frames = {
        {[](host::Input& in) {
             in.InjectTouchDown(3, {100, 200});
         },
         TouchPhase::Began,
         {100, 200},
         {0, 0}},
        {[](host::Input&) {}, TouchPhase::Stationary, {100, 200}, {0, 0}},
        {[](host::Input& in) {
             in.InjectTouchMove(3, {120, 190});
         },
         TouchPhase::Moved,
         {120, 190},
         {20, -10}},
        // Moves between two frames add up.
        {[](host::Input& in) {
             in.InjectTouchMove(3, {130, 190});
             // The delta is measured from the last frame's position, not from the previous move:
             // from (120, 190) to (150, 200) is (30, 10).
             in.InjectTouchMove(3, {150, 200});
         },
         TouchPhase::Moved,
         {150, 200},
         {30, 10}},
        {[](host::Input& in) {
             // The release brings its own position, so it can still move the finger: 155 - 150
             // gives the delta of 5 although the phase is Ended.
             in.InjectTouchUp(3, {155, 200});
         },
         TouchPhase::Ended,
         {155, 200},
         {5, 0}},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        frames[i].inject(In());
        d.PumpFrames(1);
        // A released finger is still listed in the frame of its release, so that components can
        // see it end. It is gone only in the frame after.
        ASSERT_EQ(In().TouchCount(), 1);
        const auto& touch = In().GetTouch(0);
        EXPECT_EQ(touch.fingerId, 3);
        EXPECT_EQ(touch.phase, frames[i].phase);
        EXPECT_EQ(touch.position, frames[i].position);
        EXPECT_EQ(touch.deltaPosition, frames[i].delta);
    }
    d.PumpFrames(1);
    EXPECT_EQ(In().TouchCount(), 0);
    EXPECT_THROW(In().GetTouch(0), std::out_of_range);

    In().InjectTouchDown(0, {1, 1});
    d.PumpFrames(1);
    // A cancel gives no position, but like a release it keeps the finger listed for one more
    // frame.
    In().InjectTouchCancel(0);
    d.PumpFrames(1);
    ASSERT_EQ(In().TouchCount(), 1);
    EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Canceled);
}

TEST_F(InputTest, TheStateIsTakenAtTheStartOfTheFrameAndHoldsForAllOfIt) {
    auto watcher = d.Host().CreateObject("Watcher")->AddComponent<TouchWatcher>();
    // Starts the watcher before there is any input, so the touch falls in a frame in which it
    // already updates.
    d.PumpFrames(1);
    // Starts as a value other than the expected one, so the check below fails if the hook never
    // sees a touch.
    TouchPhase atRender = TouchPhase::Canceled;
    d.Host().AddRenderPhaseHook(0, [&] {
        if (In().TouchCount() > 0) atRender = In().GetTouch(0).phase;
    });
    In().InjectTouchDown(0, {10, 10});
    // Injected mid-frame: waits for the next frame.
    watcher->StartRoutine([](host::Input& in) -> host::Routine {
        // The input is passed as a parameter because parameters are kept in the coroutine's own
        // frame. A capture would belong to the temporary lambda, which is gone by the time the
        // routine resumes after this wait.
        co_await host::WaitNextFrame{};
        in.InjectTouchMove(0, {20, 10});
    }(In()));
    d.PumpFrames(1);
    EXPECT_EQ(watcher->seen.back(), TouchPhase::Began);
    EXPECT_EQ(atRender, TouchPhase::Began);
    // The move was injected while the previous frame was running, after its state had been taken.
    // That frame showed Began up to its render hook, and the move shows only now.
    d.PumpFrames(1);
    EXPECT_EQ(watcher->seen.back(), TouchPhase::Moved);
    EXPECT_EQ(In().GetTouch(0).deltaPosition, glm::vec2(10, 0));
}

TEST_F(InputTest, APressAndItsReleaseBetweenTwoFramesTakeOneFrameEachInOrder) {
    // A second change to the same finger, button or key must wait for the next frame, and whatever
    // was injected after it waits too, so the order is kept. Frame 1 takes the press of finger 0.
    // Frame 2 takes its release, the pointer move and the button press, frame 3 the button release
    // and the key press, and frame 4 the key release and finger 1.
    In().InjectTouchDown(0, {5, 5});
    In().InjectTouchUp(0, {5, 5});
    In().InjectPointerMove({40, 50});
    In().InjectButtonDown(0);
    In().InjectButtonUp(0);
    In().InjectKeyDown("escape");
    In().InjectKeyUp("escape");
    In().InjectTouchDown(1, {7, 7});

    // Each frame: the touches, then button 0 and "escape" as down/held/up.
    auto state = [this] {
        std::string out;
        for (const auto& t : In().Touches())
            out += std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + " ";
        out += std::string("b") + (In().GetMouseButtonDown(0) ? "d" : "") +
               (In().GetMouseButton(0) ? "h" : "") + (In().GetMouseButtonUp(0) ? "u" : "");
        out += std::string(" esc") + (In().GetKeyDown("escape") ? "d" : "") +
               (In().GetKey("escape") ? "h" : "") + (In().GetKeyUp("escape") ? "u" : "");
        return out;
    };
    std::vector<std::string> frames;
    // Four frames use up the queue. The fifth shows that nothing is left over and that finger 1 is
    // now stationary, phase 2.
    for (int i = 0; i < 5; ++i) {
        d.PumpFrames(1);
        frames.push_back(state());
    }
    EXPECT_EQ(frames,
              (std::vector<std::string>{"0:0 b esc", "0:3 bdh esc", "bu escdh", "1:0 b escu", "1:2 b esc"}));
    EXPECT_EQ(In().MousePosition(), glm::vec3(40, 50, 0));
}

TEST_F(InputTest, PointerButtonsWheelAndTypedTextLastTheirFrame) {
    // The pointer counts as present only after its first event.
    EXPECT_FALSE(In().MousePresent());
    // The driver's wheel gesture runs its own frame, so the step can be read at once and is back
    // to zero after the next frame.
    d.Wheel({300, 400}, 0.1f);
    EXPECT_TRUE(In().MousePresent());
    EXPECT_FLOAT_EQ(In().GetAxis("Mouse ScrollWheel"), 0.1f);
    EXPECT_EQ(In().MousePosition(), glm::vec3(300, 400, 0));
    d.PumpFrames(1);
    EXPECT_EQ(In().GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_THROW(In().GetAxis("Mouse X"), std::invalid_argument);

    // Wheel steps within one frame are summed, 0.1 - 0.3 = -0.2, and typed text is joined in the
    // order it came.
    In().InjectScroll(0.1f);
    In().InjectScroll(-0.3f);
    In().InjectText("ab");
    In().InjectText("c");
    In().InjectButtonDown(1);
    d.PumpFrames(1);
    EXPECT_FLOAT_EQ(In().GetAxis("Mouse ScrollWheel"), -0.2f);
    EXPECT_EQ(In().InputString(), "abc");
    EXPECT_TRUE(In().GetMouseButtonDown(1));
    EXPECT_FALSE(In().GetMouseButton(0));
    EXPECT_FALSE(In().GetMouseButton(2));
    // The pointer was last at (300, 400), so the delta is (10, -20). It lasts one frame, and the
    // next frame without a move gives zero.
    In().InjectPointerMove({310, 380});
    d.PumpFrames(1);
    EXPECT_EQ(In().InputString(), "");
    EXPECT_FALSE(In().GetMouseButtonDown(1));
    EXPECT_TRUE(In().GetMouseButton(1));
    EXPECT_EQ(In().MouseDelta(), glm::vec2(10, -20));
    In().InjectButtonUp(1);
    d.PumpFrames(1);
    EXPECT_TRUE(In().GetMouseButtonUp(1));
    EXPECT_EQ(In().MouseDelta(), glm::vec2(0, 0));
}

TEST_F(InputTest, KeysAreDownInExactlyOneFrameAndHeldUntilReleased) {
    std::vector<std::string> frames;
    // Read from a render hook, so one entry is recorded for each frame, including those pumped
    // together.
    d.Host().AddRenderPhaseHook(0, [&] {
        std::string state;
        if (In().GetKeyDown("escape")) state += "down ";
        if (In().GetKey("escape")) state += "held ";
        if (In().GetKeyUp("escape")) state += "up";
        frames.push_back(state);
    });
    In().InjectKeyDown("escape");
    d.PumpFrames(2);
    In().InjectKeyUp("escape");
    d.PumpFrames(2);
    // The press frame counts as both down and held. The release frame is up but no longer held.
    EXPECT_EQ(frames, (std::vector<std::string>{"down held ", "held ", "up", ""}));
    frames.clear();
    // The key gesture runs its frames itself and returns while the release is still the current
    // state.
    d.Key("a");
    EXPECT_TRUE(In().GetKeyUp("a"));
    for (const char* name : {"escape", "a", "s", "q", "w", "z", "0", "9", "space", "return", "left shift",
                             "up", "f1", "f12", "[0]", "backspace"})
        EXPECT_TRUE(host::Input::IsKeyName(name)) << name;
    // Names must match exactly: lower case, no abbreviations, function keys from f1 without a
    // leading zero, and brackets only around keypad keys.
    for (const char* name : {"", "Escape", "esc", "f0", "f16", "f01", "[a]", "ab", "shift"})
        EXPECT_FALSE(host::Input::IsKeyName(name)) << name;
}

TEST_F(InputTest, BadInjectionsFailClearlyAndChangeNothing) {
    // These three are valid and still waiting when the bad ones arrive. The "already down"
    // refusals therefore have to take waiting events into account, not just the state of the last
    // frame.
    In().InjectTouchDown(0, {1, 1});
    In().InjectButtonDown(0);
    In().InjectKeyDown("q");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::function<void(host::Input&)> inject;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"touch at nan",
         [&](host::Input& in) {
             in.InjectTouchDown(1, {nan, 3});
         },
         "is not finite"},
        {"move to infinity",
         [&](host::Input& in) {
             in.InjectTouchMove(0, {0, inf});
         },
         "is not finite"},
        {"pointer at nan",
         [&](host::Input& in) {
             in.InjectPointerMove({nan, nan});
         },
         "is not finite"},
        {"finger already down",
         [](host::Input& in) {
             in.InjectTouchDown(0, {9, 9});
         },
         "finger 0 is already down"},
        {"negative finger",
         [](host::Input& in) {
             in.InjectTouchDown(-1, {9, 9});
         },
         "finger ids are 0 and up"},
        {"move of a finger not down",
         [](host::Input& in) {
             in.InjectTouchMove(4, {9, 9});
         },
         "finger 4 is not down"},
        {"release of a finger not down",
         [](host::Input& in) {
             in.InjectTouchUp(4, {9, 9});
         },
         "is not down"},
        {"unknown key", [](host::Input& in) { in.InjectKeyDown("hyper"); }, "'hyper': unknown key name"},
        {"key already down", [](host::Input& in) { in.InjectKeyDown("q"); }, "already down"},
        {"button 3", [](host::Input& in) { in.InjectButtonDown(3); }, "pointer buttons are 0 to 2"},
        {"button already down", [](host::Input& in) { in.InjectButtonDown(0); }, "already down"},
        {"wheel step nan", [&](host::Input& in) { in.InjectScroll(nan); }, "is not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.inject(In());
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            // The message is compared in part, so its wording may change around the piece that
            // names the problem.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Only the three valid injections take effect. Finger 0 is at (1, 1), not at the refused (9,
    // 9), and the pointer and wheel have not moved.
    d.PumpFrames(1);
    ASSERT_EQ(In().TouchCount(), 1);
    EXPECT_EQ(In().GetTouch(0).position, glm::vec2(1, 1));
    EXPECT_EQ(In().MousePosition(), glm::vec3(0, 0, 0));
    EXPECT_EQ(In().GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_TRUE(In().GetKeyDown("q"));
    EXPECT_TRUE(In().GetMouseButtonDown(0));
    // Queries check their arguments as well, so a misspelt key or a wrong button number throws
    // instead of reading as not pressed.
    EXPECT_THROW(In().GetKey("hyper"), std::invalid_argument);
    EXPECT_THROW(In().GetMouseButton(-1), std::invalid_argument);
}

TEST_F(InputTest, DriverGesturesTakeTheirFramesAndPickTheirSource) {
    std::vector<std::string> frames;
    d.Host().AddRenderPhaseHook(0, [&] {
        std::string state;
        for (const auto& t : In().Touches())
            state += std::to_string(t.fingerId) + ":" + std::to_string(static_cast<int>(t.phase)) + "/" +
                     std::to_string(static_cast<int>(t.deltaPosition.x)) + " ";
        // The release is included because a button is no longer held in that frame, which would
        // otherwise leave the entry empty.
        for (int b = 0; b < host::Input::kButtonCount; ++b)
            if (In().GetMouseButton(b) || In().GetMouseButtonUp(b)) state += "b" + std::to_string(b) + " ";
        frames.push_back(state);
    });
    // 100 units in five moves is 20 for each. With the press and the release in frames of their
    // own, the gesture takes seven frames. With no source given, the driver uses finger 0.
    d.Drag({100, 100}, {200, 100}, 5);
    EXPECT_EQ(frames, (std::vector<std::string>{"0:0/0 ", "0:1/20 ", "0:1/20 ", "0:1/20 ", "0:1/20 ",
                                                "0:1/20 ", "0:3/0 "}));
    frames.clear();
    // A tap takes two frames, one for the press and one for the release. Being a pointer gesture
    // it adds no touches, but it does move the pointer.
    d.Tap({50, 60}, -2);  // pointer button 1
    EXPECT_EQ(frames, (std::vector<std::string>{"b1 ", "b1 "}));
    EXPECT_TRUE(In().GetMouseButtonUp(1));
    EXPECT_EQ(In().MousePosition(), glm::vec3(50, 60, 0));
    frames.clear();
    // The distance is shared between the fingers on both sides of the centre: 100 puts them at 450
    // and 550, and 300 at 350 and 650. Each travels 100 in two moves, so the deltas are -50 and
    // 50.
    d.Pinch({500, 500}, 100, 300, 2);
    EXPECT_EQ(frames, (std::vector<std::string>{"0:0/0 1:0/0 ", "0:1/-50 1:1/50 ", "0:1/-50 1:1/50 ",
                                                "0:3/0 1:3/0 "}));
    EXPECT_EQ(In().GetTouch(1).position, glm::vec2(650, 500));
}

}  // namespace
