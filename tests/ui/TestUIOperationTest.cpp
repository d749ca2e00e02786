// The test loupe over a textured card seen by an orthographic main camera,
// one world unit a screen pixel, with the UI root's manual size equal to the
// screen (1080 x 1920): placement, the wheel, moving and turning drags, and
// what its destruction leaves on the listener.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <glm/gtc/constants.hpp>
#include <spdlog/sinks/ostream_sink.h>

#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UITexture.h"
#include "support/HostDriver.h"
#include "ui/TestUIOperation.h"

namespace {

using FrameWork::TestUIOperation;

constexpr float kEps = 1e-4f;

class TestUIOperationTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameWork::LMDebuger::SetSink(std::make_shared<spdlog::sinks::ostream_sink_mt>(logged));
        d.Host().App().screenWidth = 1080;
        d.Host().App().screenHeight = 1920;
        auto camera = d.Host().CreateObject("Main Camera");
        camera->SetTag("MainCamera");
        auto lens = camera->AddComponent<host::Camera>();
        lens->orthographic = true;
        lens->orthographicSize = 960;
        camera->transform().SetPosition({0, 0, -10});
        // The card spans world x -200..600 and y -400..400: texture
        // coordinate u = (x + 200) / 800, v = (y + 400) / 800.
        card = d.Host().CreateObject("Card");
        auto mesh = std::make_shared<host::Mesh>("card");
        mesh->SetVertices({{-200, -400, 0}, {-200, 400, 0}, {600, 400, 0}, {600, -400, 0}});
        mesh->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        card->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        auto shader = std::make_shared<host::Shader>("Loupe", "", "Loupe", 2000, 100, 1,
                                                     std::vector<host::ShaderProperty>{});
        material = std::make_shared<host::Material>(shader, "card");
        card->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
        card->AddComponent<host::MeshCollider>()->SetSharedMesh(mesh);
        // The UI tree sits behind the camera, out of the rays' way.
        auto rootObject = d.Host().CreateObject("UI Root");
        rootObject->transform().SetPosition({0, 0, -5000});
        root = rootObject->AddComponent<uikit::UIRoot>();
        root->manualWidth = 1080;
        root->manualHeight = 1920;
        loupe = d.Host().CreateObject("Loupe", rootObject.get());
        texture = loupe->AddComponent<uikit::UITexture>();
        box = loupe->AddComponent<host::BoxCollider>();
        op = loupe->AddComponent<TestUIOperation>();
        op->curObj = std::shared_ptr<host::Transform>(card, &card->transform());
        op->uiRoot = root;
        d.PumpFrames(1);
    }
    void TearDown() override { FrameWork::LMDebuger::SetSink(nullptr); }

    glm::vec4 Para() const { return material->GetVector(TestUIOperation::ParaName); }
    // The pointer at a screen point, then a drag step of `delta` there.
    void DragAt(glm::vec2 screen, glm::vec2 delta) {
        d.Host().Input().InjectPointerMove(screen);
        d.PumpFrames(1);
        uikit::UIEventListener::Get(*loupe)->onDrag.Invoke(loupe.get(), delta);
    }
    static glm::vec2 Screen(glm::vec2 ui) { return ui + glm::vec2(540, 960); }

    testsupport::HostDriver d{"loupe"};
    std::ostringstream logged;
    host::ObjectPtr card;
    host::ObjectPtr loupe;
    std::shared_ptr<host::Material> material;
    std::shared_ptr<uikit::UIRoot> root;
    std::shared_ptr<uikit::UITexture> texture;
    std::shared_ptr<host::BoxCollider> box;
    std::shared_ptr<TestUIOperation> op;
};

TEST_F(TestUIOperationTest, StartPlacesTheLoupeOverTheObjectAtItsSmallestSize) {
    EXPECT_EQ(loupe->transform().localPosition, glm::vec3(0, 0, 0));
    EXPECT_EQ(texture->Width(), 300);
    EXPECT_EQ(texture->Height(), 300);
    const glm::vec4 para = Para();
    EXPECT_NEAR(para.x, 0.25f, kEps);
    EXPECT_NEAR(para.y, 0.5f, kEps);
    EXPECT_NEAR(para.z, 0.1f, kEps);
    EXPECT_EQ(para.w, 0.0f);
    EXPECT_EQ(op->meshFilter, card->GetComponent<host::MeshFilter>());
    EXPECT_EQ(op->boundMin, glm::vec3(-200, -400, 0));
    EXPECT_EQ(op->boundMax, glm::vec3(600, 400, 0));
    EXPECT_NE(logged.str().find("hit coord:"), std::string::npos);
}

TEST_F(TestUIOperationTest, TheWheelOverTheObjectScalesBetweenTheLimits) {
    struct Step {
        float wheel;
        int size;
        float scale;
        float w;
    };
    for (const auto& s : {Step{1, 1000, 1, 1}, Step{1, 1000, 1, 1}, Step{-1, 300, 0.1f, 10}}) {
        d.Wheel({540, 960}, s.wheel);
        EXPECT_EQ(texture->Width(), s.size) << s.wheel;
        EXPECT_EQ(texture->Height(), s.size);
        EXPECT_NEAR(Para().z, s.scale, kEps);
        EXPECT_NEAR(Para().w, s.w, 1e-3f);
        EXPECT_EQ(box->Size(), glm::vec3(s.size, s.size, 1));
    }
    // Off the object the wheel does nothing.
    d.Wheel({1000, 1800}, 1);
    EXPECT_EQ(texture->Width(), 300);
}

TEST_F(TestUIOperationTest, ADragFromTheMiddleMovesTheLoupeAndRecentresTheSpot) {
    // The pointer 50 units from the centre after the move, inside 70 % of 150.
    op->OnDragStart();
    DragAt(Screen({150, 0}), {100, 0});
    EXPECT_EQ(loupe->transform().localPosition, glm::vec3(100, 0, 0));
    EXPECT_FALSE(op->rotate);
    EXPECT_NEAR(Para().x, 0.375f, kEps);
    EXPECT_NEAR(Para().y, 0.5f, kEps);
    EXPECT_EQ(loupe->transform().LocalEulerAngles().z, 0.0f);
}

TEST_F(TestUIOperationTest, ADragOnTheRingTurnsTheLoupeBySignedArcSine) {
    struct Case {
        glm::vec2 pointer;  // UI, the loupe's centre at (0, 0)
        glm::vec2 delta;
        float degrees;
    };
    // dist about 114 or 126 > 105: the ring. `degrees` only tells the sign:
    // above 180 the turn is negated.
    const float a = 10;
    for (const auto& c : {Case{{120, 0}, {6, 6}, a}, Case{{120, 0}, {6, -6}, 360 - a},
                          Case{{-120, 0}, {6, 6}, 360 - a}, Case{{-120, 0}, {6, -6}, a}}) {
        loupe->transform().SetLocalEulerAngles({0, 0, 0});
        op->OnDragEnd();
        DragAt(Screen(c.pointer), c.delta);
        // The first ring step moves it by the delta before it turns.
        const glm::vec3 moved = loupe->transform().localPosition;
        EXPECT_EQ(moved, glm::vec3(c.delta, 0));
        EXPECT_TRUE(op->rotate);
        const float dist = glm::length(c.pointer - glm::vec2(moved));
        float expected = glm::degrees(std::asin(glm::length(c.delta) / dist));
        if (c.degrees > 180) expected = 360 - expected;
        EXPECT_NEAR(Para().w, expected, 1e-2f) << c.pointer.x << " " << c.delta.y;
        EXPECT_NEAR(loupe->transform().LocalEulerAngles().z, expected, 1e-2f);
        const float r = glm::radians(expected);
        const glm::vec4 m = material->GetVector(TestUIOperation::MatrixName);
        EXPECT_NEAR(m.x, std::cos(r), 1e-3f);
        EXPECT_NEAR(m.y, std::sin(r), 1e-3f);
        EXPECT_NEAR(m.z, -std::sin(r), 1e-3f);
        EXPECT_NEAR(m.w, std::cos(r), 1e-3f);
        loupe->transform().localPosition = {0, 0, 0};
    }
    // Once turning, a drag no longer moves it; a delta along one axis turns
    // nothing; drag end clears the flag.
    const float before = Para().w;
    DragAt(Screen({120, 0}), {10, 0});
    EXPECT_EQ(loupe->transform().localPosition, glm::vec3(0, 0, 0));
    EXPECT_EQ(Para().w, before);
    op->OnDragEnd();
    EXPECT_FALSE(op->rotate);
}

TEST_F(TestUIOperationTest, AFastDragOnTheRingTurnsAQuarterNotNaN) {
    op->OnDragEnd();
    // |delta| = 283 against a distance of 110 after the move.
    DragAt(Screen({310, 200}), {200, 200});
    EXPECT_TRUE(op->rotate);
    EXPECT_FALSE(std::isnan(Para().w));
    EXPECT_NEAR(Para().w, 90.0f, 1e-2f) << "the ratio is held at 1: asin(1)";
    const glm::vec4 m = material->GetVector(TestUIOperation::MatrixName);
    EXPECT_FALSE(std::isnan(m.x) || std::isnan(m.y));
}

TEST_F(TestUIOperationTest, DestructionUnhooksItsThreeHandlers) {
    auto listener = uikit::UIEventListener::Get(*loupe);
    EXPECT_EQ(listener->onDrag.Size(), 1u);
    EXPECT_EQ(listener->onDragStart.Size(), 1u);
    EXPECT_EQ(listener->onDragEnd.Size(), 1u);
    d.Host().DestroyImmediate(op.get());
    EXPECT_TRUE(listener->onDrag.Empty());
    EXPECT_TRUE(listener->onDragStart.Empty());
    EXPECT_TRUE(listener->onDragEnd.Empty());
}

}  // namespace
