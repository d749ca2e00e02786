// The capture stand-ins over the CPU raster: a camera's next image taken
// into a render texture with its real pixels, a source texture taken in its
// place, cancelling and releasing; and the shadow buffers a light gets.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "framework/CommonCShaperCallFun.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Asset.h"
#include "render/BlurComponent.h"
#include "render/CaputureToRenderTexture.h"
#include "render/GraphicsConfig.h"
#include "render/TransParentShadow.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::BlurComponent;
using FrameWork::CaputureToRenderTexture;
using FrameWork::GraphicsConfig;
using FrameWork::TransParentShadow;
using host::RenderTexture;

// Each test sets up its own host through the driver member, puts the component under test on the
// camera or light it acts on, and checks the result. In the capture tests Scene supplies a picture
// known pixel by pixel, and Keeper a callback that appends to received, so both the pixels and the
// number of answers can be checked. Their callback is set between AddComponent and the first
// PumpFrames, because the answer comes while a frame runs. The shadow test pumps no frames: it
// compares the light's command buffers with the component's own list of changes.
const glm::vec4 kBlack{0, 0, 0, 1};
const glm::vec4 kRed{1, 0, 0, 1};

class CaptureTest : public ::testing::Test {
protected:
    // The command type is static and outlives the fixture, so it is reset on both sides of a test;
    // otherwise the 7 that ends the shadow test's table would reach whatever runs next.
    void SetUp() override { GraphicsConfig::ShadowCammandType = 0; }
    void TearDown() override { GraphicsConfig::ShadowCammandType = 0; }

    // A 16 x 16 camera over world (0, 0)-(16, 16), one unit a pixel, drawing
    // into its own target, with a red square over (4, 4)-(12, 12).
    std::shared_ptr<host::Camera> Scene() {
        auto camera = d.Host().CreateObject("Camera")->AddComponent<host::Camera>();
        camera->transform().SetPosition({8, 8, -10});
        camera->orthographic = true;
        // This is half the view height: 8 - 8 = 0 up to 8 + 8 = 16. The square target gives the
        // width the same range, so pixel (8, 8) falls inside the red square and (1, 1) on the
        // background.
        camera->orthographicSize = 8;
        camera->nearClipPlane = 0.5f;
        camera->clearFlags = host::CameraClearFlags::SolidColor;
        camera->backgroundColor = kBlack;
        camera->targetTexture = std::make_shared<RenderTexture>(16, 16, 24);
        auto quad = d.Host().CreateObject("Square");
        auto mesh = std::make_shared<host::Mesh>("square");
        mesh->SetVertices({{4, 4, 0}, {4, 12, 0}, {12, 12, 0}, {12, 4, 0}});
        mesh->SetUVs(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        // The two triangles share the diagonal from (4, 4) to (12, 12) and wind the same way
        // round, so they face the same side.
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        quad->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        auto shader = std::make_shared<host::Shader>("Default", "", "Default", 2000, 100, 1,
                                                     std::vector<host::ShaderProperty>{});
        auto material = std::make_shared<host::Material>(shader, "square");
        material->SetColor(kRed);
        quad->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
        return camera;
    }
    // A callback that keeps every texture it is handed.
    std::shared_ptr<FrameWork::CommonCShaperCallFun> Keeper() {
        return std::make_shared<FrameWork::CommonCShaperCallFun>([this](const std::any& value) {
            // The cast must name the exact type the component puts into the any; with another one
            // std::any_cast throws and the test fails.
            received.push_back(std::any_cast<std::shared_ptr<RenderTexture>>(value));
        });
    }

    testsupport::HostDriver d{"capture"};
    // Shared ownership keeps a texture object readable after the component lets go of it, which
    // the IsDestroyed check after Release relies on.
    std::vector<std::shared_ptr<RenderTexture>> received;
};

TEST_F(CaptureTest, TheNextImageOfTheCameraIsTakenOnceWithItsPixels) {
    auto camera = Scene();
    auto capture = camera->Object()->AddComponent<CaputureToRenderTexture>();
    capture->CallBack = Keeper();
    EXPECT_TRUE(received.empty()) << "nothing before the camera renders";
    d.PumpFrames(1);
    ASSERT_EQ(received.size(), 1u);
    auto texture = received[0];
    EXPECT_EQ(capture->CaputureReturnTexture, texture);
    ASSERT_EQ(texture->Width(), 16);
    ASSERT_EQ(texture->Height(), 16);
    EXPECT_EQ(texture->GetColor(8, 8), kRed);
    EXPECT_EQ(texture->GetColor(1, 1), kBlack);
    // The camera keeps its own picture, and later frames take nothing more.
    EXPECT_EQ(camera->targetTexture->GetColor(8, 8), kRed);
    d.PumpFrames(2);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(texture->GetColor(8, 8), kRed) << "the capture is not drawn over";

    // Release must destroy the texture and clear the field within the call. The component itself
    // is looked up only after one more frame, so its removal may be deferred.
    capture->Release();
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_EQ(capture->CaputureReturnTexture, nullptr);
    d.PumpFrames(1);
    EXPECT_EQ(camera->Object()->GetComponent<CaputureToRenderTexture>(), nullptr);
}

TEST_F(CaptureTest, ACancelledCaptureNeverAnswers) {
    auto camera = Scene();
    auto capture = camera->Object()->AddComponent<CaputureToRenderTexture>();
    capture->CallBack = Keeper();
    capture->Cancle();
    // An uncancelled capture answers within one frame, so two frames without an answer show that
    // the cancel held.
    d.PumpFrames(2);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(capture->CaputureReturnTexture, nullptr);
    EXPECT_EQ(camera->targetTexture->GetColor(8, 8), kRed) << "the camera still draws";
}

TEST_F(CaptureTest, TheBlurCaptureTakesItsSourceTextureInPlaceOfTheImage) {
    auto camera = Scene();
    auto source = std::make_shared<host::Texture>(4, 2, host::TextureFormat::RGBA32, false);
    // Eight colours fill the 4 x 2 texture. Neither that size nor blue occurs in the 16 x 16 red
    // and black scene, so a capture of the camera's image would fail the checks below.
    source->SetPixels(std::vector<glm::vec4>(8, glm::vec4(0, 0, 1, 1)));
    source->Apply();
    auto blur = camera->Object()->AddComponent<BlurComponent>();
    blur->srcTexture = source;
    blur->CallBack = Keeper();
    d.PumpFrames(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]->Width(), 4);
    EXPECT_EQ(received[0]->Height(), 2);
    EXPECT_EQ(received[0]->GetColor(1, 1), glm::vec4(0, 0, 1, 1));
}

TEST_F(CaptureTest, TheShadowBuffersFollowTheCommandTypeAtEachSwitchOn) {
    auto light = d.Host().CreateObject("Sun")->AddComponent<host::Light>();
    using Change = TransParentShadow::Change;
    struct Case {
        int type;
        size_t transparent;
        size_t shadowMap;
    };
    // Type 2 puts one buffer at AfterScreenspaceMask, type 1 puts one at AfterShadowMap, and 0 and
    // the unknown 7 add none. One light serves all four cases, so each has to leave it empty for
    // the next.
    for (const auto& c : {Case{2, 1, 0}, Case{1, 0, 1}, Case{0, 0, 0}, Case{7, 0, 0}}) {
        SCOPED_TRACE(c.type);
        // The type must be set before the component is added, since the buffers are counted
        // straight after AddComponent with no frame between.
        GraphicsConfig::ShadowCammandType = c.type;
        auto shadow = light->Object()->AddComponent<TransParentShadow>();
        EXPECT_EQ(light->GetCommandBuffers(host::LightEvent::AfterScreenspaceMask).size(), c.transparent);
        EXPECT_EQ(light->GetCommandBuffers(host::LightEvent::AfterShadowMap).size(), c.shadowMap);
        // False marks a removal and true an addition. Both removals are expected even on a light
        // with no buffers: for type 2 the list is transparent off, shadow map off, transparent on.
        std::vector<Change> expected = {{false, TransParentShadow::TransparentShadowBufferName},
                                        {false, TransParentShadow::ShadowMapBufferName}};
        if (c.transparent) expected.push_back({true, TransParentShadow::TransparentShadowBufferName});
        if (c.shadowMap) expected.push_back({true, TransParentShadow::ShadowMapBufferName});
        EXPECT_EQ(shadow->Changes, expected) << "its own buffers go before any is added";
        // Switched off, it takes them off; switched on again, it adds one
        // buffer, never two.
        shadow->SetEnabled(false);
        EXPECT_TRUE(light->CommandBuffers().Entries().empty());
        shadow->SetEnabled(true);
        EXPECT_EQ(light->CommandBuffers().Entries().size(), c.transparent + c.shadowMap);
        // The component is switched on at this point, so for types 1 and 2 its destruction has to
        // take a live buffer off the light.
        d.Host().DestroyImmediate(shadow.get());
        EXPECT_TRUE(light->CommandBuffers().Entries().empty());
    }
}

}  // namespace
