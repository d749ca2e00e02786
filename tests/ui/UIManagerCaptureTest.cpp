// The native window manager's captures over the CPU raster: which camera a
// capture draws from, replacing and ignoring by id, the map's count each
// frame, release, and the pixels a capture of a rendered scene carries.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "framework/CommonCShaperCallFun.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Shader.h"
#include "platform/host/Asset.h"
#include "render/BlurComponent.h"
#include "render/CaputureToRenderTexture.h"
#include "support/HostDriver.h"
#include "ui/UICameraManager.h"
#include "ui/UIManager.h"

namespace {

using FrameWork::UIManager;
using host::RenderTexture;
using CameraPtr = std::shared_ptr<host::Camera>;

const glm::vec4 kGreen{0, 1, 0, 1};

class UIManagerCaptureTest : public ::testing::Test {
protected:
    // Both managers are components of one object. The camera manager is also published as the
    // static instance, through a raw pointer that does not own it; the fixture's member keeps it
    // alive.
    void SetUp() override {
        auto app = driver.Host().CreateObject("App");
        manager = app->AddComponent<UIManager>();
        cameras = app->AddComponent<FrameWork::UICameraManager>();
        FrameWork::UICameraManager::SetInstance(cameras.get());
    }
    // Both statics outlive the test. The getter may hold a captured camera and the instance would
    // dangle once the members go, so they are cleared while the host still exists.
    void TearDown() override {
        UIManager::SceneCameraGetter = nullptr;
        FrameWork::UICameraManager::SetInstance(nullptr);
    }
    // A 8 x 8 camera at `depth` over a green square filling its middle.
    CameraPtr Camera(const std::string& name, float depth) {
        auto camera = driver.Host().CreateObject(name)->AddComponent<host::Camera>();
        camera->transform().SetPosition({0, 0, -10});
        camera->orthographic = true;
        // Half the view height, so 8 units fall on 8 pixels, one unit to a pixel. The square from
        // -2 to 2 then covers pixels 2 to 5: the centre of pixel (4, 4) lies at 0.5 and is hit,
        // that of pixel (0, 0) lies at -3.5 and shows the background.
        camera->orthographicSize = 4;
        camera->nearClipPlane = 0.5f;
        camera->depth = depth;
        camera->clearFlags = host::CameraClearFlags::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
        camera->targetTexture = std::make_shared<RenderTexture>(8, 8, 24);
        return camera;
    }
    void Square() {
        auto object = driver.Host().CreateObject("Square");
        auto mesh = std::make_shared<host::Mesh>("square");
        mesh->SetVertices({{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}});
        // Two triangles share the diagonal from corner 0 to corner 2 and wind the same way, so
        // they face the same side.
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
        object->AddComponent<host::MeshFilter>()->SetSharedMesh(mesh);
        auto shader = std::make_shared<host::Shader>("Default", "", "Default", 2000, 100, 1,
                                                     std::vector<host::ShaderProperty>{});
        auto material = std::make_shared<host::Material>(shader, "square");
        material->SetColor(kGreen);
        object->AddComponent<host::MeshRenderer>()->SetSharedMaterial(material);
    }
    // The callback writes through a reference, so the vector must live until the capture has
    // answered or is gone. The cast throws if the value is not exactly a shared render texture.
    std::shared_ptr<FrameWork::CommonCShaperCallFun> Keeper(
        std::vector<std::shared_ptr<RenderTexture>>& into) {
        return std::make_shared<FrameWork::CommonCShaperCallFun>([&into](const std::any& value) {
            into.push_back(std::any_cast<std::shared_ptr<RenderTexture>>(value));
        });
    }
    // The object the capture under `id` sits on, empty when there is none.
    std::string CapturedFrom(int id) {
        auto found = manager->mRenderTextureMap.find(id);
        return found == manager->mRenderTextureMap.end() ? "" : found->second->Object()->Name();
    }

    // Declared first and so destroyed last: the managers and textures below are released while the
    // host is still there.
    testsupport::HostDriver driver{"ui-capture"};
    std::shared_ptr<UIManager> manager;
    std::shared_ptr<FrameWork::UICameraManager> cameras;
    std::vector<std::shared_ptr<RenderTexture>> taken;
};

TEST_F(UIManagerCaptureTest, TheDeepestActiveEnabledCandidateIsTheCaptureCamera) {
    // No camera at all: nothing is captured.
    manager->CaputureFrameToRenderTexture(4, Keeper(taken), 0.5f, 0);
    EXPECT_FALSE(manager->ContainerCaputexture(4));
    EXPECT_EQ(manager->CaptureCamera(0), nullptr);

    auto rt = Camera("RT", 5);
    auto scene = Camera("Scene", 7);
    auto ui = Camera("UI", 10);
    // At depth 50 this camera would win every choice if being disabled did not rule it out.
    auto off = Camera("Off", 50);
    off->SetEnabled(false);
    cameras->SetDefaultUICamera("UICamera", ui);
    cameras->SetDefaultUICamera("OffCamera", off);
    UIManager::SceneCameraGetter = [scene] { return scene; };
    struct Case {
        bool useRT;
        int mode;
        CameraPtr expected;
    };
    // Mode 0 lets the UI camera compete and its depth of 10 beats 5 and 7. Mode 1 leaves it out:
    // the RT camera is taken when set, although the scene camera is deeper at 7, and the scene
    // camera steps in when there is none.
    for (const auto& c : {Case{true, 0, ui}, Case{true, 1, rt}, Case{false, 1, scene}, Case{false, 0, ui}}) {
        manager->RTCamera = c.useRT ? rt : nullptr;
        EXPECT_EQ(manager->CaptureCamera(c.mode), c.expected) << c.useRT << " mode " << c.mode;
    }
    // An inactive RT camera does not fall back to the scene camera.
    manager->RTCamera = rt;
    rt->Object()->SetActive(false);
    // With the UI camera disabled as well, the scene camera is the last usable one, and the result
    // is still null.
    ui->SetEnabled(false);
    EXPECT_EQ(manager->CaptureCamera(0), nullptr);
    manager->CaputureFrameToRenderTextureNoBlur(4, Keeper(taken), 0);
    EXPECT_FALSE(manager->ContainerCaputexture(4));
}

TEST_F(UIManagerCaptureTest, ACaptureCarriesTheRenderedPixelsAndASecondOneReplacesTheFirst) {
    Square();
    manager->RTCamera = Camera("RT", 1);
    // The two captures answer into separate vectors, so an answer from the replaced one could not
    // pass for the second.
    std::vector<std::shared_ptr<RenderTexture>> first;
    manager->CaputureFrameToRenderTexture(4, Keeper(first), 0.3f, 1);
    // This extra reference keeps the first capture readable after the map has let go of it.
    auto replaced = manager->mRenderTextureMap.at(4);
    manager->CaputureFrameToRenderTexture(4, Keeper(taken), 0.6f, 1);
    EXPECT_EQ(manager->mRenderTextureMapCount, 0) << "counted by the frame";
    driver.PumpFrames(1);
    EXPECT_FALSE(replaced->Pending()) << "only the second capture stays";
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(manager->mRenderTextureMapCount, 1);
    EXPECT_FLOAT_EQ(manager->mRenderTextureMap.at(4)->darkness, 0.6f);
    auto texture = manager->GetRenderTexture(4);
    ASSERT_EQ(texture, taken[0]);
    // The centre pixel lies inside the square and the corner outside it, so the capture is neither
    // blank nor a flat fill.
    EXPECT_EQ(texture->GetColor(4, 4), kGreen);
    EXPECT_EQ(texture->GetColor(0, 0), glm::vec4(0, 0, 0, 1));

    // A blur request for an id in use changes nothing.
    manager->BlurTextureToRenderTexture(4, std::make_shared<host::Texture>(2, 2), Keeper(taken), 0);
    // The entry is still a plain capture, since the cast to the blur type fails.
    EXPECT_EQ(std::dynamic_pointer_cast<FrameWork::BlurComponent>(manager->mRenderTextureMap.at(4)), nullptr);
    manager->ReleaseRenderTexture(4);
    // The local pointer keeps the C++ object alive, so its destroyed state can still be read after
    // the release.
    EXPECT_TRUE(texture->IsDestroyed());
    EXPECT_EQ(manager->GetRenderTexture(4), nullptr);
    EXPECT_FALSE(manager->ContainerCaputexture(4));
    driver.PumpFrames(1);
    EXPECT_EQ(manager->mRenderTextureMapCount, 0);
    // Still one answer, so the ignored blur request did not call back either.
    EXPECT_EQ(taken.size(), 1u);
}

TEST_F(UIManagerCaptureTest, ABlurForANewIdAndACancelledCapture) {
    manager->RTCamera = Camera("RT", 1);
    auto source = std::make_shared<host::Texture>(2, 2, host::TextureFormat::RGBA32, false);
    // Four pixels of one colour: blurring a uniform image gives the same colour, which allows the
    // exact comparison at the end.
    source->SetPixels(std::vector<glm::vec4>(4, kGreen));
    source->Apply();
    manager->BlurTextureToRenderTexture(5, source, Keeper(taken), 0.2f);
    // Even a blur of a given texture sits on the object of the chosen camera.
    EXPECT_EQ(CapturedFrom(5), "RT");
    manager->CaputureFrameToRenderTexture(6, Keeper(taken), 0, 1);
    // Cancelled before any frame is pumped, so the capture has had no chance to answer.
    manager->CancleCaputurFrameToRenderTexture(6);
    EXPECT_FALSE(manager->ContainerCaputexture(6));
    driver.PumpFrames(1);
    ASSERT_EQ(taken.size(), 1u) << "the cancelled capture never answers";
    // The result has the 2 x 2 size of the source, not the 8 x 8 of the camera's target.
    EXPECT_EQ(taken[0]->Width(), 2);
    EXPECT_EQ(taken[0]->GetColor(1, 1), kGreen);
    EXPECT_EQ(manager->GetRenderTexture(5), taken[0]);
}

}  // namespace
