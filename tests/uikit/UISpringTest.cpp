// Springs: a spring panel arrives exactly, reports once and switches
// itself off; starting again forgets the handlers of the last run; a
// strength of 0 or less jumps; real time runs on at time scale 0. Centring
// springs the child nearest the clip centre onto it.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/uikit/UICenterOnChild.h"
#include "platform/uikit/UISpring.h"
#include "platform/uikit/UISpringPanel.h"
#include "platform/uikit/UISpringPosition.h"
#include "uikit/ScrollFixture.h"

namespace uikittest {
namespace {

using uikit::UISpringPanel;

class UISpringTest : public ScrollFixture {};

TEST_F(UISpringTest, ASpringPanelArrivesReportsOnceAndSwitchesItselfOff) {
    auto go = Make("Go");
    int first = 0;
    auto spring = UISpringPanel::Begin(*go, {0, 100, 0}, 8);
    spring->onFinished.Add([&] { ++first; });
    ASSERT_TRUE(d.PumpUntil([&] { return !spring->Enabled(); }, 300));
    EXPECT_EQ(go->transform().localPosition, glm::vec3(0, 100, 0));
    EXPECT_EQ(first, 1);
    Frame(5);
    EXPECT_EQ(first, 1);

    // A handler of the first run is not called by the second.
    spring->onFinished.Add([&] { ++first; });
    int second = 0;
    UISpringPanel::Begin(*go, {0, 0, 0}, 8)->onFinished.Add([&] { ++second; });
    ASSERT_TRUE(d.PumpUntil([&] { return !spring->Enabled(); }, 300));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(go->transform().localPosition, glm::vec3(0.0f));
}

TEST_F(UISpringTest, AStrengthOfZeroOrLessJumpsToTheTarget) {
    for (float strength : {0.0f, -3.0f}) {
        auto go = Make("Go");
        auto spring = UISpringPanel::Begin(*go, {40, -20, 0}, strength);
        Frame();
        EXPECT_EQ(go->transform().localPosition, glm::vec3(40, -20, 0)) << strength;
        EXPECT_FALSE(spring->Enabled());
    }
    EXPECT_FLOAT_EQ(uikit::spring::LerpFactor(0, 0.016f), 1);
    glm::vec3 v(5, 0, 0);
    EXPECT_EQ(uikit::spring::Dampen(v, 0, 0.016f), glm::vec3(5, 0, 0));
    EXPECT_EQ(v, glm::vec3(0.0f));
}

TEST_F(UISpringTest, AtTimeScaleZeroRealTimeRunsOnAndSpringsStillMove) {
    d.Host().Time().timeScale = 0;
    auto go = Make("Go");
    UISpringPanel::Begin(*go, {0, 100, 0}, 8);
    Frame();
    EXPECT_FLOAT_EQ(static_cast<float>(d.Host().Time().deltaTime), 0);
    EXPECT_GT(uikit::RealTimeDelta(), 0.03f);
    const float moved = go->transform().localPosition.y;
    EXPECT_GT(moved, 0);
    // The part moved is what the spring lerp gives for the real delta.
    EXPECT_NEAR(moved, 100 * uikit::spring::LerpFactor(8, uikit::RealTimeDelta()), 1e-3f);

    // A spring position in game time waits; in real time it moves.
    auto waiting = Make("Waiting");
    uikit::UISpringPosition::Begin(*waiting, {10, 0, 0}, 8);
    auto running = Make("Running");
    uikit::UISpringPosition::Begin(*running, {10, 0, 0}, 8)->ignoreTimeScale = true;
    Frame(2);
    EXPECT_FLOAT_EQ(waiting->transform().localPosition.x, 0);
    EXPECT_GT(running->transform().localPosition.x, 0);
    d.Host().Time().timeScale = 1;
}

TEST_F(UISpringTest, SpringArithmeticDoesNotDependOnTheFrameRate) {
    // Two half frames close the same part of the gap as one whole frame.
    const float whole = uikit::spring::Lerp(0.0f, 1.0f, 8, 0.1f);
    const float half = uikit::spring::Lerp(0.0f, 1.0f, 8, 0.05f);
    EXPECT_NEAR(whole, uikit::spring::Lerp(half, 1.0f, 8, 0.05f), 1e-5f);
    glm::vec3 a(10, 0, 0);
    glm::vec3 b(10, 0, 0);
    const glm::vec3 oneStep = uikit::spring::Dampen(a, 9, 0.1f);
    const glm::vec3 twoSteps = uikit::spring::Dampen(b, 9, 0.05f) + uikit::spring::Dampen(b, 9, 0.05f);
    EXPECT_NEAR(oneStep.x, twoSteps.x, 1e-3f);
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    // A stall counts as one second at most, and garbage as none.
    EXPECT_FLOAT_EQ(uikit::spring::LerpFactor(1, 50), uikit::spring::LerpFactor(1, 1));
    EXPECT_FLOAT_EQ(uikit::spring::LerpFactor(1, std::nanf("")), 0);
}

TEST_F(UISpringTest, TheSpringFormOfConstrainingAnswersWhetherItHadToMove) {
    auto view = View("View", {0, 0, 200, 200}, uikit::ScrollMovement::Vertical);
    auto content = Make("Content", view->Object());
    auto widget = content->AddComponent<uikit::UIWidget>();
    widget->SetDimensions(100, 100);
    content->transform().localPosition = {150, 0, 0};
    auto* panel = view->Panel();
    auto bounds = uikit::UIWidget::CalculateRelativeWidgetBounds(panel->transform(), content->transform());
    EXPECT_TRUE(uikit::ConstrainTargetToBounds(*panel, content->transform(), bounds, false));
    // Not moved yet: a real-time spring position carries it.
    EXPECT_FLOAT_EQ(content->transform().localPosition.x, 150);
    auto spring = content->GetComponent<uikit::UISpringPosition>();
    ASSERT_TRUE(spring);
    EXPECT_TRUE(spring->ignoreTimeScale);
    ASSERT_TRUE(d.PumpUntil([&] { return !spring->Enabled(); }, 300));
    EXPECT_FLOAT_EQ(content->transform().localPosition.x, 50);
    bounds = uikit::UIWidget::CalculateRelativeWidgetBounds(panel->transform(), content->transform());
    EXPECT_FALSE(uikit::ConstrainTargetToBounds(*panel, content->transform(), bounds, true));
}

TEST_F(UISpringTest, CentringPicksTheChildNearestTheClipCentreAndReportsIt) {
    auto view = View("View", {0, 0, 300, 200}, uikit::ScrollMovement::Horizontal);
    auto strip = Make("Strip", view->Object());
    for (int i = 0; i < 3; ++i)
        Item("Page" + std::to_string(i), strip.get(), {300.0f * static_cast<float>(i), 0}, {280, 200});
    auto centre = strip->AddComponent<uikit::UICenterOnChild>();
    std::vector<std::string> reported;
    centre->onCenter.Add([&](host::SceneObject* go) { reported.push_back(go->Name()); });
    int finished = 0;
    centre->onFinished.Add([&] { ++finished; });
    Frame();
    // Dragged so that the clip centre lies at x 350 of the strip.
    view->MoveRelative({-350, 0, 0});
    centre->Recenter();
    EXPECT_EQ(reported, std::vector<std::string>{"Page1"});
    EXPECT_EQ(centre->CenteredObject()->Name(), "Page1");
    ASSERT_TRUE(d.PumpUntil([&] { return finished > 0; }, 300));
    EXPECT_FLOAT_EQ(view->transform().localPosition.x, -300);
    EXPECT_FLOAT_EQ(view->Panel()->ClipOffset().x, 300);
    Frame(5);
    EXPECT_EQ(finished, 1);
}

TEST_F(UISpringTest, ADragThatComesToRestCentresAndAPageThresholdTurnsThePage) {
    auto view = View("View", {0, 0, 300, 200}, uikit::ScrollMovement::Horizontal);
    view->SetDragEffect(static_cast<int>(uikit::DragEffect::None));
    auto strip = Make("Strip", view->Object());
    for (int i = 0; i < 3; ++i)
        Item("Page" + std::to_string(i), strip.get(), {300.0f * static_cast<float>(i), 0}, {300, 200});
    auto centre = strip->AddComponent<uikit::UICenterOnChild>();
    Frame();
    centre->CenterOn(strip->transform().GetChild(0));
    Frame(60);
    // 100 px is 50 units: Page0 stays the nearest; the threshold turns it.
    // (Pages meet edge to edge, so the content never shows a gap and the
    // drag meets no resistance.)
    centre->nextPageThreshold = 40;
    d.Drag(Screen({0, 0}), Screen({0, 0}) - glm::vec2(100, 0), 5);
    Frame(2);
    ASSERT_TRUE(centre->CenteredObject());
    EXPECT_EQ(centre->CenteredObject()->Name(), "Page1");
    ASSERT_TRUE(d.PumpUntil([&] { return !view->IsSpringing(); }, 300));
    EXPECT_FLOAT_EQ(view->transform().localPosition.x, -300);
}

}  // namespace
}  // namespace uikittest
