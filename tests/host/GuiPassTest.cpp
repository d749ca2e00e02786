// The immediate-mode GUI pass: receivers hear the frame's pointer events
// after the render hooks, and buttons answer the click that lands in them.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/Gui.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

// Points at the running test's own journal and is null between tests, so a panel drawn without a
// journal records nothing.
std::vector<std::string>* g_journal = nullptr;

// A debug panel with one button, as the developer tools draw them.
class Panel : public host::Component, public host::GuiReceiver {
public:
    void OnGUI(host::Gui& gui) override {
        const auto& e = gui.Current();
        // Indexed by the numeric value of the event type, so the names must stay in the order of
        // the enum. Repaints are left out of the journal, as they would add a line in each frame.
        static const char* kNames[] = {"down", "drag", "up", "repaint"};
        if (e.type != host::GuiEventType::Repaint && g_journal)
            g_journal->push_back(std::string(kNames[static_cast<int>(e.type)]) + " " +
                                 std::to_string(static_cast<int>(e.position.x)) + "," +
                                 std::to_string(static_cast<int>(e.position.y)));
        // The rectangle covers x from 50 up to 150 and y from 100 up to 150, measured from the
        // top, with the far edges outside. A true answer records the frame, so tests can tell when
        // the click arrived and not just that it did.
        if (gui.Button(host::Rect{50, 100, 100, 50}, "Tier2"))
            clickedFrames.push_back(host::Host::Current().Time().frameCount);
        // Thrown after the button was asked, so a failing panel still records its click.
        if (fail) throw std::runtime_error("panel broke");
    }
    std::vector<long long> clickedFrames;
    bool fail = false;
};

class GuiPassTest : public ::testing::Test {
protected:
    // The first frame starts the panel before any input is sent. Clearing the records after it is
    // why the count of button records is later compared with frameCount - 1.
    void SetUp() override {
        g_journal = &journal;
        panel = d.Host().CreateObject("Panel")->AddComponent<Panel>();
        d.PumpFrames(1);
        d.Host().Records().Clear();
    }
    void TearDown() override { g_journal = nullptr; }
    // Screen positions are y upwards; GUI rectangles measure from the top.
    glm::vec2 FromTop(float x, float y) { return {x, static_cast<float>(d.Host().App().screenHeight) - y}; }
    std::vector<std::string> journal;
    testsupport::HostDriver d{"gui-pass"};
    std::shared_ptr<Panel> panel;
};

TEST_F(GuiPassTest, AButtonAnswersTrueOnlyInTheFrameOfAClickThatLandsInIt) {
    struct Case {
        const char* name;
        // 0 and up is a finger, -1 the left pointer button and -2 the right one.
        int touchId;
        glm::vec2 down, up;  // from the top left
        bool clicks;
    };
    const std::vector<Case> cases = {
        {"pointer click inside", -1, {100, 125}, {100, 125}, true},
        {"finger tap inside", 0, {100, 125}, {100, 125}, true},
        {"click on the far edge", -1, {150, 150}, {150, 150}, false},
        {"click outside", -1, {100, 160}, {100, 160}, false},
        {"pressed inside, released outside", 0, {100, 125}, {300, 125}, false},
        {"pressed outside, released inside", -1, {300, 125}, {100, 125}, false},
        {"right button inside", -2, {100, 125}, {100, 125}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->clickedFrames.clear();
        const long long start = d.Host().Time().frameCount;
        // A press and release at one point is a tap. Otherwise the drag makes a single move
        // between them, which takes one frame more.
        if (c.down == c.up)
            d.Tap(FromTop(c.down.x, c.down.y), c.touchId);
        else
            d.Drag(FromTop(c.down.x, c.down.y), FromTop(c.up.x, c.up.y), 1, c.touchId);
        // Two further frames run so that an answer repeated after the release would show up as
        // extra entries.
        d.PumpFrames(2);
        // A tap is pressed in frame start + 1 and released in start + 2. The drag's move pushes
        // the release to start + 3. The click is answered on release, not on press.
        const long long release = start + (c.down == c.up ? 2 : 3);
        EXPECT_EQ(panel->clickedFrames,
                  c.clicks ? std::vector<long long>{release} : std::vector<long long>{});
    }
    // Recorded once per repaint, never drawn.
    const auto buttons = d.Host().Records().OfKind("gui.button");
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front().what, "Tier2");
    EXPECT_EQ(buttons.front().detail, "50,100,100,50");
    EXPECT_EQ(buttons.size(), static_cast<size_t>(d.Host().Time().frameCount - 1));
}

TEST_F(GuiPassTest, APointerDragGivesDownDragAndUpAfterTheRenderHooks) {
    // The hook marks each frame in the same journal, so the order of rendering and GUI events can
    // be read from it.
    d.Host().AddRenderPhaseHook(100, [&] { journal.push_back("render"); });
    // 20 units in two moves gives positions 20 and 30, and the release repeats the last one.
    d.Drag(FromTop(10, 20), FromTop(30, 20), 2, -1);
    EXPECT_EQ(journal, (std::vector<std::string>{"render", "down 10,20", "render", "drag 20,20", "render",
                                                 "drag 30,20", "render", "up 30,20"}));
    journal.clear();
    // A finger counts as button 0; a second finger is not followed.
    d.Host().Input().InjectTouchDown(4, FromTop(5, 5));
    d.PumpFrames(1);
    d.Host().Input().InjectTouchDown(5, FromTop(600, 600));
    d.Host().Input().InjectTouchMove(4, FromTop(6, 5));
    d.PumpFrames(1);
    // A cancelled finger is reported as an up at its last position, 6,5, so a receiver is not left
    // with a button held. The second finger's release in the same frame adds nothing.
    d.Host().Input().InjectTouchCancel(4);
    d.Host().Input().InjectTouchUp(5, FromTop(600, 600));
    d.PumpFrames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"render", "down 5,5", "render", "drag 6,5", "render", "up 6,5"}));
}

TEST_F(GuiPassTest, AFailingOrDisabledReceiverDoesNotStopTheOthers) {
    auto other = d.Host().CreateObject("Other")->AddComponent<Panel>();
    auto off = d.Host().CreateObject("Off")->AddComponent<Panel>();
    off->SetEnabled(false);
    d.PumpFrames(1);
    panel->fail = true;
    // The panel that throws was created before the other one, so the other's click shows that the
    // pass went on after the failure.
    d.Tap(FromTop(100, 125), -1);
    EXPECT_TRUE(d.LogContains("panel broke"));
    EXPECT_EQ(panel->clickedFrames.size(), 1u);  // it threw after its button answered
    EXPECT_EQ(other->clickedFrames.size(), 1u);
    EXPECT_TRUE(off->clickedFrames.empty());
    d.Host().Destroy(other->Object());
    d.PumpFrames(1);
    // The destroyed panel's count stays at 1, while the failing one answers again: throwing once
    // does not take a receiver out of later passes.
    d.Tap(FromTop(100, 125), 0);
    EXPECT_EQ(other->clickedFrames.size(), 1u);
    EXPECT_EQ(panel->clickedFrames.size(), 2u);
}

}  // namespace
