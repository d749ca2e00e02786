/*
 * Drives the developer tools through a real host one frame at a time and checks what they leave
 * behind: opened windows, transforms, debug shapes, line records and light command buffers. The
 * input tests follow one pattern: inject a pointer, button, touch or wheel event, pump a frame so
 * the component reads it, then look at the component's fields or output. Time is counted in frames
 * of fixed length, so a hold of so many frames is an exact duration. The developer switch and the
 * shadow mode are static and outlive a test, so the tests that change them put a value back. The
 * last test builds the tools from a JSON template and checks their fields and references.
 */
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "DebugToolsFixture.h"
#include "character/CharacterBindings.h"
#include "character/CommandUI.h"
#include "character/DrawBone.h"
#include "character/DrawLineTool.h"
#include "character/EditorStartCoroutinue.h"
#include "character/FreeCamera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Shader.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/DebugDraw.h"
#include "platform/host/LineDrawing.h"
#include "render/GraphicsConfig.h"
#include "render/TransParentShadow.h"
#include "support/HostDriver.h"

namespace chartest {
namespace {

using LMPhysics::CommandUI;

// Thirty frames make a second, so holds of 87 and 183 frames last 2.9 and 6.1 seconds.
constexpr double kFrame = 1.0 / 30.0;

// ---- the command window's long press

class CommandUITest : public DebugToolsFixture {
protected:
    void SetUp() override {
        DebugToolsFixture::SetUp();
        // The base SetUp has to come first: it registers the handler that runs the main script at
        // VM start, and that script defines the uiManager module whose calls Opened reads.
        lua->StartLuaVM();
        ASSERT_TRUE(lua->IsLuaVMComplete());
        command = Host().CreateObject("Command")->AddComponent<CommandUI>();
        Frames(1);
    }
    void TearDown() override {
        // The switch is static, so a test that turned it off would otherwise change the ones after
        // it.
        CommandUI::DeveloperTools = m_switch;
        DebugToolsFixture::TearDown();
    }
    // Holds the primary button (or finger 0) for `frames` frames, then lets go.
    void Hold(int frames, bool finger = false) {
        auto& input = Host().Input();
        if (finger)
            input.InjectTouchDown(0, {500, 500});
        else
            input.InjectButtonDown(0);
        Frames(frames);
        if (finger)
            input.InjectTouchUp(0, {500, 500});
        else
            input.InjectButtonUp(0);
        // The release needs a frame of its own to be noticed; only then does the component reset
        // its pressed time, which the tests read straight after Hold.
        Frames(1);
    }

    std::shared_ptr<CommandUI> command;

private:
    // Taken when the fixture is constructed, before a test body can change the switch.
    bool m_switch = CommandUI::DeveloperTools;
};

TEST_F(CommandUITest, TestBuildsHaveTheDeveloperToolsOn) {
    EXPECT_TRUE(CommandUI::DeveloperTools);
}

TEST_F(CommandUITest, AReleaseBeforeTheResponseTimeStartsTheCountAgain) {
    // Just under the response time, which the counts in these tests place at about three seconds.
    Hold(87);  // 2.9 s
    EXPECT_EQ(command->mPressedTime, 0.0f);
    // Together the two holds last 5.8 seconds, so a window would open here if the first one's time
    // were carried over.
    Hold(87);
    EXPECT_EQ(Opened(), "");
}

TEST_F(CommandUITest, HoldingOnOpensTheWindowEveryResponseTime) {
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "button");
        // Both passes share one Lua VM, so the list is emptied before the second.
        State().DoString("opened = {}");
        Hold(183, finger);  // 6.1 s
        // Two full response times fit into 6.1 seconds. Each entry is the first argument followed
        // by the window name, so "nil" shows that the function is called with nil in the place of
        // self.
        EXPECT_EQ(Opened(), "nil CommandUI, nil CommandUI");
    }
}

TEST_F(CommandUITest, WithTheDeveloperToolsOffNothingOpens) {
    CommandUI::DeveloperTools = false;
    Hold(183);
    EXPECT_EQ(Opened(), "");
    EXPECT_EQ(command->mPressedTime, 0.0f);
}

// ---- the free camera

class FreeCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = Host().CreateObject("Target");
        auto cameraObject = Host().CreateObject("Camera");
        cameraObject->transform().SetPosition({0, 0, -30});
        camera = cameraObject->AddComponent<LMPhysics::FreeCamera>();
        camera->Target = target;
        // Gives the new component a frame before the first input is injected.
        Step();
    }
    host::Host& Host() { return driver.Host(); }
    host::Input& In() { return Host().Input(); }
    void Step() { driver.PumpFrames(1, kFrame); }
    float Yaw() { return target->transform().EulerAngles().y; }

    testsupport::HostDriver driver{"free-camera"};
    host::ObjectPtr target;
    std::shared_ptr<LMPhysics::FreeCamera> camera;
};

TEST_F(FreeCameraTest, ALeftDragTurnsTheTargetAndTheRightButtonDoesNotDisturbIt) {
    // The pointer is placed before the press, so the drag is measured from x = 100.
    In().InjectPointerMove({100, 300});
    In().InjectButtonDown(0);
    Step();
    for (float x : {130.0f, 160.0f}) {
        In().InjectPointerMove({x, 300});
        Step();
    }
    // A press or release reads the pointer where it was injected, so each
    // move goes in before the right button changes.
    In().InjectPointerMove({180, 320});
    In().InjectButtonDown(1);
    Step();
    In().InjectPointerMove({200, 320});
    In().InjectButtonUp(1);
    Step();
    In().InjectButtonUp(0);
    Step();
    // The pointer travels from 100 to 200 while the left button is down, and 100 pixels give 20
    // degrees, or 0.2 a pixel. Losing the part moved while the right button changed would lower
    // the sum, and the 20 pixels of vertical movement add no yaw.
    EXPECT_NEAR(Yaw(), 20.0f, 1e-3f);
    EXPECT_FALSE(camera->m_bMouseLeftKeyDown);
    EXPECT_FALSE(camera->m_bMouseRightKeyDown);
    // The remembered position is cleared on release, so the next drag does not start from a stale
    // one.
    EXPECT_EQ(camera->m_fLastMousePosX, 0.0f);
    EXPECT_EQ(camera->transform().Position(), glm::vec3(0, 0, -30));

    // A pointer that moves with the button up turns nothing.
    In().InjectPointerMove({400, 300});
    Step();
    EXPECT_NEAR(Yaw(), 20.0f, 1e-3f);
}

TEST_F(FreeCameraTest, TheWheelMovesTheCameraAlongTheLineToTheTarget) {
    struct Case {
        glm::vec3 from;
        float axis;
        glm::vec3 to;
    } cases[] = {
        {{0, 0, -30}, 1, {0, 0, -20}},
        {{0, 0, -30}, -1, {0, 0, -40}},
        {{3, 4, 0}, 0.25f, {1.5f, 2, 0}},  // 2.5 units of a 5-unit line
        {{0, 0, 0}, 1, {0, 0, 0}},         // at the target: no direction
    };
    // One unit of wheel is worth 10 world units. From (3, 4, 0) the direction is (0.6, 0.8, 0),
    // and 2.5 units along it remove (1.5, 2, 0). At the target the line has no length, and
    // normalizing it would give NaN.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        camera->transform().SetPosition(c.from);
        In().InjectScroll(c.axis);
        Step();
        const glm::vec3 at = camera->transform().Position();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], c.to[i], 1e-4f);
        Step();  // no wheel: no move
        EXPECT_EQ(camera->transform().Position(), at);
    }
}

TEST_F(FreeCameraTest, WithoutATargetTheCameraDoesNothing) {
    camera->Target = nullptr;
    In().InjectPointerMove({100, 300});
    In().InjectButtonDown(0);
    Step();
    In().InjectPointerMove({200, 300});
    In().InjectScroll(1);
    Step();
    EXPECT_EQ(camera->transform().Position(), glm::vec3(0, 0, -30));
    // The pointer is still tracked without a target; only the turning and moving are left out.
    EXPECT_EQ(camera->m_fLastMousePosX, 200.0f);
}

// ---- the skeleton in the debug drawing

TEST(DrawBoneTest, DrawsARedCubeAtEachDescendantAndALineFromEachBoneToEachChild) {
    testsupport::HostDriver driver{"draw-bone"};
    auto& host = driver.Host();
    auto root = host.CreateObject("Root");
    root->transform().SetPosition({0, 1, 0});
    auto spine = host.CreateObject("Spine", root.get());
    spine->transform().SetPosition({0, 2, 0});
    auto head = host.CreateObject("Head", spine.get());
    head->transform().SetPosition({0, 3, 0});
    auto arm = host.CreateObject("Arm", root.get());
    arm->transform().SetPosition({1, 1, 0});
    auto bones = root->AddComponent<LMPhysics::DrawBone>();

    using Kind = host::DebugShape::Kind;
    // For a line the two vectors are its ends; for a cube they are its centre and its size.
    struct Expected {
        Kind kind;
        glm::vec3 from, to;
    } expected[] = {
        {Kind::Cube, {0, 2, 0}, {0.1f, 0.1f, 0.1f}}, {Kind::Line, {0, 1, 0}, {0, 2, 0}},
        {Kind::Cube, {0, 3, 0}, {0.1f, 0.1f, 0.1f}}, {Kind::Line, {0, 2, 0}, {0, 3, 0}},
        {Kind::Cube, {1, 1, 0}, {0.1f, 0.1f, 0.1f}}, {Kind::Line, {0, 1, 0}, {1, 1, 0}},
    };
    // Shapes are expected depth first in child order: each descendant gives its cube and then the
    // line from its parent, so Spine and Head come before Arm. The root gets no cube of its own.
    const auto& shapes = host::DebugDraw::RunPass(host);
    ASSERT_EQ(shapes.size(), std::size(expected));
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shapes[i].kind, expected[i].kind);
        EXPECT_EQ(shapes[i].from, expected[i].from);
        EXPECT_EQ(shapes[i].to, expected[i].to);
        EXPECT_EQ(shapes[i].color, glm::vec4(1, 0, 0, 1));
    }

    // Outside a pass it leaves no trace; a leaf alone draws nothing.
    bones->OnDrawDebug();
    EXPECT_EQ(host::DebugDraw::Shapes().size(), shapes.size());
    // The root's component is switched off first, otherwise its six shapes would hide whether the
    // one on the childless head draws.
    bones->SetEnabled(false);
    head->AddComponent<LMPhysics::DrawBone>();
    EXPECT_TRUE(host::DebugDraw::RunPass(host).empty());
}

// ---- the drag line

class DrawLineToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool = Host().CreateObject("Lines")->AddComponent<LMPhysics::DrawLineTool>();
        tool->interval = 10;
        tool->lineMaterial =
            std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName), "Line");
        Step();
    }
    host::Host& Host() { return driver.Host(); }
    host::Input& In() { return Host().Input(); }
    // One frame; answers the line records it made.
    std::vector<host::Record> Step() {
        // Clearing first limits the answer to the records of this one frame.
        Host().Records().Clear();
        driver.PumpFrames(1, kFrame);
        return Host().Records().OfKind("lines");
    }
    // A pointer position given in GUI pixels (origin top left).
    void MoveTo(float x, float y) {
        // Injected positions have their origin at the bottom left, so y is flipped here; the
        // tool's own points can then be compared with the GUI pixels given.
        In().InjectPointerMove({x, static_cast<float>(Host().App().screenHeight) - y});
    }
    // Recorded lines use fractions of the screen, still measured from the top left, so y is not
    // flipped again.
    glm::vec3 Normalized(float x, float y) {
        return {x / static_cast<float>(Host().App().screenWidth),
                y / static_cast<float>(Host().App().screenHeight), 0};
    }

    testsupport::HostDriver driver{"draw-line"};
    std::shared_ptr<LMPhysics::DrawLineTool> tool;
};

TEST_F(DrawLineToolTest, RecordsPointsPastTheIntervalAndDrawsTheirSegmentsUntilRelease) {
    MoveTo(100, 200);
    In().InjectButtonDown(0);
    // The press only starts the drag. No point is stored at (100, 200).
    EXPECT_TRUE(Step().empty());
    EXPECT_TRUE(tool->beginDraw);

    MoveTo(100, 300);  // far from the zero start: the first point
    EXPECT_TRUE(Step().empty()) << "one point makes no segment";
    ASSERT_EQ(tool->posList.size(), 1u);
    EXPECT_EQ(tool->curPos, glm::vec3(100, 300, 0));

    // The offset (6, 6) has length 8.49, below the interval of 10, so the point is dropped.
    MoveTo(106, 306);  // 8.5 px
    EXPECT_TRUE(Step().empty());
    EXPECT_EQ(tool->posList.size(), 1u);

    // The dropped point must not become the new reference: measured from (106, 306) this one would
    // be only 8.49 away and would be dropped too.
    MoveTo(112, 300);  // 12 px from the last point
    auto lines = Step();
    ASSERT_EQ(tool->posList.size(), 2u);
    // The drag event and the repaint; the frame's update came before the
    // second point.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.what, "Line");
        // rfind with position 0 looks only at the start of the string, so this tests for a prefix.
        EXPECT_EQ(line.detail.rfind("pass 0:", 0), 0u) << line.detail;
        auto points = host::LineDrawing::ParsePoints(line.detail);
        ASSERT_EQ(points.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(points[0][i], Normalized(100, 300)[i], 1e-5f);
            EXPECT_NEAR(points[1][i], Normalized(112, 300)[i], 1e-5f);
        }
    }
    // A quiet frame draws after the updates and on repaint.
    EXPECT_EQ(Step().size(), 2u);

    // Release empties the list and returns the last point to zero, so a later drag neither joins
    // up with this one nor measures from its end.
    In().InjectButtonUp(0);
    Step();
    EXPECT_FALSE(tool->beginDraw);
    EXPECT_TRUE(tool->posList.empty());
    EXPECT_EQ(tool->curPos, glm::vec3(0));
    EXPECT_TRUE(Step().empty());
}

TEST_F(DrawLineToolTest, WithoutAMaterialItRecordsButDrawsNothing) {
    tool->lineMaterial = nullptr;
    MoveTo(100, 200);
    In().InjectButtonDown(0);
    Step();
    for (float y : {300.0f, 400.0f, 500.0f}) {
        MoveTo(100, y);
        EXPECT_TRUE(Step().empty());
    }
    // The three moves are 100 pixels apart and are all kept; the press position is not among them.
    EXPECT_EQ(tool->posList.size(), 3u);
}

// ---- the editing routine

TEST(EditorStartCoroutinueTest, GetBeatchesSwitchesTheShadowModeAndRunsAOneFrameRoutine) {
    testsupport::HostDriver driver{"editor-routine"};
    auto& host = driver.Host();
    // Set before the shadow component is added, because the mode decides which light event its
    // command buffer is attached to: AfterShadowMap for 1, AfterScreenspaceMask for 2.
    FrameWork::GraphicsConfig::ShadowCammandType = 1;
    auto lightObject = host.CreateObject("Light");
    auto light = lightObject->AddComponent<host::Light>();
    auto shadow = lightObject->AddComponent<FrameWork::TransParentShadow>();
    ASSERT_EQ(light->GetCommandBuffers(host::LightEvent::AfterShadowMap).size(), 1u);

    auto editor = host.CreateObject("Editor")->AddComponent<LMPhysics::EditorStartCoroutinue>();
    editor->ParentShadow = shadow;
    bool called = false;
    auto routine = editor->GetBeatches(
        {{"a", "b"}}, [&](const std::map<std::string, int>&) { called = true; }, 2);
    // The mode and the buffer change during the call itself, before a frame is pumped. The buffer
    // moves from one event to the other, so it must not be found at both.
    EXPECT_EQ(FrameWork::GraphicsConfig::ShadowCammandType, 2);
    EXPECT_TRUE(light->GetCommandBuffers(host::LightEvent::AfterShadowMap).empty());
    auto transparent = light->GetCommandBuffers(host::LightEvent::AfterScreenspaceMask);
    ASSERT_EQ(transparent.size(), 1u);
    EXPECT_EQ(transparent[0]->Name(), FrameWork::TransParentShadow::TransparentShadowBufferName);
    ASSERT_TRUE(routine);
    EXPECT_FALSE(routine->Finished());
    driver.PumpFrames(1);
    EXPECT_TRUE(routine->IsDone());
    driver.PumpFrames(3);
    // The routine finishes without invoking the callback, even after further frames.
    EXPECT_FALSE(called);

    // Without a shadow component only the mode changes.
    editor->ParentShadow = nullptr;
    EXPECT_TRUE(editor->GetBeatches({}, {}, 0));
    EXPECT_EQ(FrameWork::GraphicsConfig::ShadowCammandType, 0);
    // The mode is static, so it is set to 0 for later tests even when the check above has failed.
    FrameWork::GraphicsConfig::ShadowCammandType = 0;
}

TEST(EditorStartCoroutinueTest, StartedRoutinesRunOnTheComponentAndDieWithIt) {
    testsupport::HostDriver driver{"editor-routine"};
    auto editor = driver.Host().CreateObject("Editor")->AddComponent<LMPhysics::EditorStartCoroutinue>();
    std::vector<int> steps;
    // The vector is a parameter, not a capture: a coroutine keeps its parameters in its own frame,
    // while captures live in the lambda object. The reference still requires the vector to outlive
    // the routine.
    auto count = [](std::vector<int>& out) -> host::Routine {
        // The loop has no end of its own, so the routine can finish only by being stopped with its
        // component.
        for (int i = 0;; ++i) {
            out.push_back(i);
            co_await host::WaitNextFrame{};
        }
    };
    auto routine = editor->StartEditorCoroutinue(count(steps));
    // The first step runs inside the start call; each pumped frame then adds one.
    EXPECT_EQ(steps, std::vector<int>{0});
    driver.PumpFrames(2);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2}));
    driver.Host().Destroy(editor.get());
    driver.PumpFrames(3);
    EXPECT_TRUE(routine->Finished());
    // One more step, the fourth entry, is allowed in the frame in which the destruction takes
    // effect.
    EXPECT_LE(steps.size(), 4u);
}

}  // namespace
}  // namespace chartest

namespace chartest {
namespace {

// Templates name the tools' references by path; a reference to a component
// on a child is found although the child's components are built later.
TEST(DeveloperToolsTemplateTest, TemplatesWireTheToolsFieldsAndReferences) {
    testsupport::HostDriver driver{"tool-templates"};
    auto& registry = driver.Host().Registry();
    // Types are looked up by name while the tree is built, so registration has to come first.
    LMPhysics::RegisterCharacterComponents(registry);
    registry.Register<FrameWork::TransParentShadow>("TransParentShadow");
    auto root = driver.Host().InstantiateTree(nlohmann::json::parse(R"({
        "name": "Tools",
        "components": [{"type": "FreeCamera", "Target": {"ref": "Model"}, "rotateSpeed": 0.5, "SrollSpeed": 2},
                       {"type": "EditorStartCoroutinue", "ParentShadow": {"ref": "Sun"}, "mModelParent": {"ref": "Model"}},
                       {"type": "DrawLineTool", "interval": 12},
                       {"type": "DrawBone", "size": [0.2, 0.3, 0.4]},
                       {"type": "CommandUI", "responseTime": 5}],
        "children": [{"name": "Model"},
                     {"name": "Sun", "components": [{"type": "Light"}, {"type": "TransParentShadow"}]}]})"));
    ASSERT_TRUE(root);
    auto camera = root->GetComponent<LMPhysics::FreeCamera>();
    EXPECT_EQ(camera->Target.get(), root->FindChild("Model"));
    EXPECT_EQ(camera->rotateSpeed, 0.5f);
    EXPECT_EQ(camera->SrollSpeed, 2.0f);
    auto editor = root->GetComponent<LMPhysics::EditorStartCoroutinue>();
    EXPECT_EQ(editor->ParentShadow, root->FindChild("Sun")->GetComponent<FrameWork::TransParentShadow>());
    // The comparison above would also pass with two null pointers, so the reference is checked to
    // be set.
    EXPECT_TRUE(editor->ParentShadow);
    EXPECT_EQ(editor->mModelParent.get(), root->FindChild("Model"));
    EXPECT_EQ(root->GetComponent<LMPhysics::DrawLineTool>()->interval, 12.0f);
    EXPECT_EQ(root->GetComponent<LMPhysics::DrawBone>()->size, glm::vec3(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(root->GetComponent<CommandUI>()->responseTime, 5.0f);
}

}  // namespace
}  // namespace chartest
