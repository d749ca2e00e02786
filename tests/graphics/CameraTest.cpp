// Cameras as scripts and effects see them: the view and pixel rectangles,
// conversions between screen, viewport and world, rays, set matrices, the
// camera lists and the dump.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

// Each axis is checked on its own with a non-fatal EXPECT, so one wrong point reports all of its
// bad components. The tolerance is absolute and in the unit of the values passed: pixels for
// screen points, world units for world points.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// GoogleTest constructs this fixture anew for every test, so each gets its own driver. The tests
// that compare whole camera lists or count the dump's entries rely on no camera being left over
// from another test.
class CameraTest : public ::testing::Test {
protected:
    // Returns the component, not the object that carries it; tests reach that through Object().
    // The name matters only where the dump reports it, the depth where cameras are ordered.
    std::shared_ptr<host::Camera> MakeCamera(const std::string& name, float depth = 0) {
        auto camera = d.Host().CreateObject(name)->AddComponent<host::Camera>();
        camera->depth = depth;
        return camera;
    }

    testsupport::HostDriver d{"camera"};
};

TEST_F(CameraTest, UICameraOnAWideScreenMapsItsCentreToTheOrigin) {
    d.Host().App().screenWidth = 1440;
    d.Host().App().screenHeight = 1920;
    auto camera = MakeCamera("UICamera");
    camera->orthographic = true;
    camera->orthographicSize = 1;
    // A negative near plane is fine for an orthographic camera and puts depth 0 inside the clip
    // range, so points at the camera's own depth can be converted both ways.
    camera->nearClipPlane = -10;
    camera->farClipPlane = 10;
    // The rectangle is in fractions of the screen: 0.125 * 1440 = 180 pixels from the left and
    // 0.75 * 1440 = 1080 wide, over the full height of 1920.
    camera->rect = {0.125f, 0, 0.75f, 1};

    const glm::vec4 pixels = camera->PixelRect();
    EXPECT_FLOAT_EQ(pixels.x, 180);
    EXPECT_FLOAT_EQ(pixels.y, 0);
    EXPECT_FLOAT_EQ(pixels.z, 1080);
    EXPECT_FLOAT_EQ(pixels.w, 1920);
    EXPECT_EQ(camera->PixelWidth(), 1080);
    // The aspect comes from the pixel rectangle and not from the whole screen: 1080 / 1920 =
    // 0.5625, where 1440 / 1920 would give 0.75.
    EXPECT_FLOAT_EQ(camera->Aspect(), 1080.0f / 1920.0f);

    // Screen points count from the corner of the screen, not of the camera's rectangle, so the
    // centre is at 180 + 1080 / 2 = 720.
    ExpectNear(camera->ScreenToWorldPoint({720, 960, 0}), {0, 0, 0}, 1e-4f, "screen to world");
    ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {720, 960, 0}, 1e-4f, "world to screen");
    // The right edge of the pixel rectangle is one orthographic size times
    // the aspect away from the centre.
    ExpectNear(camera->ScreenToWorldPoint({1260, 1920, 0}), {0.5625f, 1, 0}, 1e-4f, "top right corner");
}

TEST_F(CameraTest, ConversionsRoundTripForTurnedCamerasOfBothKinds) {
    struct Case {
        const char* what;
        bool orthographic;
        glm::vec3 position;
        glm::vec3 euler;
        glm::vec4 rect;
        glm::vec3 screen;
    };
    // Each screen point lies inside its camera's rectangle on the 1080 by 1920 screen. In the
    // half-screen case the rectangle starts at pixel 540, so x 700 is viewport (700 - 540) / 540,
    // about 0.296. In the last case it spans 480 to 1440 in height, so y 800 is a third of the way
    // up.
    const Case cases[] = {
        {"perspective at rest", false, {0, 0, -5}, {0, 0, 0}, {0, 0, 1, 1}, {540, 960, 5}},
        {"perspective, turned and moved", false, {3, 2, -7}, {20, -35, 10}, {0, 0, 1, 1}, {100, 1700, 12.5f}},
        {"perspective in half the screen", false, {0, 1, 0}, {0, 90, 0}, {0.5f, 0, 0.5f, 1}, {700, 300, 2}},
        {"orthographic, turned", true, {1, 1, 1}, {0, 180, 30}, {0, 0.25f, 1, 0.5f}, {1000, 800, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto camera = MakeCamera(c.what);
        camera->orthographic = c.orthographic;
        camera->rect = c.rect;
        auto& t = camera->transform();
        t.SetPosition(c.position);
        // The angles are written in degrees, while glm builds the quaternion from radians.
        t.SetRotation(glm::quat(glm::radians(c.euler)));

        const glm::vec3 world = camera->ScreenToWorldPoint(c.screen);
        // The tolerance here is in pixels. It is looser than the others because the point goes
        // through the projection and its inverse, and the result is scaled up by the screen size.
        ExpectNear(camera->WorldToScreenPoint(world), c.screen, 2e-2f, "back to the screen");
        const glm::vec3 viewport = camera->ScreenToViewportPoint(c.screen);
        ExpectNear(camera->ViewportToWorldPoint(viewport), world, 1e-3f, "through the viewport");
        ExpectNear(camera->ViewportToScreenPoint(viewport), c.screen, 1e-3f, "viewport to screen");
        // z is the distance in front of the camera, along its forward axis.
        EXPECT_NEAR(glm::dot(world - t.Position(), t.Forward()), c.screen.z, 1e-3f);

        // The ray through the point starts on the near plane and passes the
        // world point.
        const host::Ray ray = camera->ScreenPointToRay(c.screen);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(ray.origin - t.Position(), t.Forward()), camera->nearClipPlane, 1e-3f);
        // Projects the world point onto the ray. The origin is on the near plane, so this length
        // is counted from there and not from the camera; screen.z would be the wrong parameter for
        // GetPoint.
        const float along = glm::dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 1e-2f, "the ray passes the point");
    }
}

TEST_F(CameraTest, SetMatricesReplaceTheComputedOnesUntilReset) {
    auto camera = MakeCamera("Mirror");
    camera->transform().SetPosition({0, 0, -5});
    // Both matrices and one projected point are kept from before anything is set, to be compared
    // with what the camera computes after the resets.
    const glm::mat4 computedView = camera->WorldToCameraMatrix();
    const glm::mat4 computedProjection = camera->ProjectionMatrix();
    const glm::vec3 before = camera->WorldToScreenPoint({1, 1, 0});

    // A view that moves the camera back by five more units.
    const glm::mat4 view = glm::translate(computedView, glm::vec3(0, 0, 5));
    camera->SetWorldToCameraMatrix(view);
    EXPECT_TRUE(camera->HasWorldToCameraMatrix());
    EXPECT_EQ(camera->WorldToCameraMatrix(), view);
    // glm::translate multiplies on the right, so the world origin is first moved to z 5 and then
    // seen from the camera at z -5, which makes it 10 units away instead of 5.
    EXPECT_NEAR(camera->WorldToViewportPoint({0, 0, 0}).z, 10.0f, 1e-4f);
    camera->transform().SetPosition({9, 9, 9});
    EXPECT_EQ(camera->WorldToCameraMatrix(), view) << "a set matrix ignores the transform";
    // The transform has to be back where computedView was taken, or the exact comparison after the
    // reset would fail. The field of view is put back below for the same reason.
    camera->transform().SetPosition({0, 0, -5});

    const glm::mat4 projection = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
    camera->SetProjectionMatrix(projection);
    EXPECT_EQ(camera->ProjectionMatrix(), projection);
    camera->fieldOfView = 10;
    EXPECT_EQ(camera->ProjectionMatrix(), projection) << "a set matrix ignores the lens";
    camera->fieldOfView = 60;

    camera->ResetWorldToCameraMatrix();
    camera->ResetProjectionMatrix();
    EXPECT_FALSE(camera->HasWorldToCameraMatrix() || camera->HasProjectionMatrix());
    // Exact equality holds because the matrices are computed again from the same inputs.
    EXPECT_EQ(camera->WorldToCameraMatrix(), computedView);
    EXPECT_EQ(camera->ProjectionMatrix(), computedProjection);
    ExpectNear(camera->WorldToScreenPoint({1, 1, 0}), before, 1e-3f, "computed again");
}

TEST_F(CameraTest, ObliqueProjectionPutsTheNearPlaneOnTheClipPlane) {
    auto camera = MakeCamera("Reflection");
    // Camera space: a plane facing the camera, tilted, two units away.
    const glm::vec3 normal = glm::normalize(glm::vec3(0, 0.3f, 1));
    const glm::vec3 onPlane(0, 0, -2);
    // A plane is stored as its normal and an offset, so that the dot product with (p, 1) is zero
    // for points on it. Here the offset is 2 / sqrt(1.09), about 1.916.
    const glm::vec4 clipPlane(normal, -glm::dot(normal, onPlane));
    const glm::mat4 oblique = camera->CalculateObliqueMatrix(clipPlane);
    EXPECT_EQ(oblique, host::Camera::ObliqueMatrix(camera->ProjectionMatrix(), clipPlane));
    // Three points that are not on one line fix the whole plane. The last follows the tilt: 0.3 *
    // 0.5 - 2.15 + 2 = 0.
    for (const glm::vec3& p : {onPlane, glm::vec3(0.4f, 0, -2), glm::vec3(0, 0.5f, -2.15f)}) {
        SCOPED_TRACE(p.x + p.y);
        ASSERT_NEAR(glm::dot(glm::vec4(p, 1), clipPlane), 0.0f, 1e-5f);
        const glm::vec4 clip = oblique * glm::vec4(p, 1);
        // In the OpenGL clip convention a depth of -1 after the divide is the near plane.
        EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-4f);
    }
    // Rows other than the third are the camera's own.
    const glm::mat4 plain = camera->ProjectionMatrix();
    // glm indexes by column and then row, so the second index picks the row and 2 is the one left
    // out. With the first, second and fourth rows unchanged, a point keeps its place on the screen
    // and only its depth differs.
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(oblique[col][0], plain[col][0]);
        EXPECT_EQ(oblique[col][1], plain[col][1]);
        EXPECT_EQ(oblique[col][3], plain[col][3]);
    }
}

TEST_F(CameraTest, ListsHoldEnabledCamerasInDepthOrder) {
    auto late = MakeCamera("Late", 10);
    auto early = MakeCamera("Early", -30);
    // The two cameras to be left out have the lowest depths, so either would head the list if the
    // filter let it through. One is switched off itself, the other sits on an inactive object.
    auto off = MakeCamera("Off", -50);
    off->SetEnabled(false);
    auto hidden = MakeCamera("Hidden", -40);
    hidden->Object()->SetActive(false);
    EXPECT_EQ(host::Camera::AllCameras(), (std::vector<std::shared_ptr<host::Camera>>{early, late}));

    EXPECT_EQ(host::Camera::Main(), nullptr) << "no camera is tagged";
    off->Object()->SetTag("MainCamera");
    EXPECT_EQ(host::Camera::Main(), nullptr) << "a disabled camera is not the main one";
    late->Object()->SetTag("MainCamera");
    // The disabled camera still has the tag and the lower depth, yet the enabled one is found.
    EXPECT_EQ(host::Camera::Main(), late);

    early->cullingMask = 1 << 5;
    late->cullingMask = (1 << 5) | (1 << 8);
    off->cullingMask = -1;
    struct Case {
        int layer;
        std::shared_ptr<host::Camera> camera;
    };
    // Layer 5 is in both masks and goes to the lower depth; layer 8 is only in the later camera's
    // mask. Layer 9 is in the disabled camera's mask, which must not count. Layers -1 and 32 have
    // no bit in a 32-bit mask and must give null rather than an undefined shift.
    for (const auto& c :
         {Case{5, early}, Case{8, late}, Case{9, nullptr}, Case{-1, nullptr}, Case{32, nullptr}}) {
        SCOPED_TRACE(c.layer);
        EXPECT_EQ(host::Camera::FirstForLayer(c.layer), c.camera);
    }
}

TEST_F(CameraTest, CopyFromTakesSettingsMatricesPlacementAndLayer) {
    auto source = MakeCamera("Source", 4);
    source->orthographic = true;
    source->orthographicSize = 3;
    source->cullingMask = 1 << 9;
    source->rect = {0.1f, 0.2f, 0.3f, 0.4f};
    // An aspect set by hand wins over the rectangle, which would give (0.3 * 1080) / (0.4 * 1920),
    // about 0.42.
    source->aspect = 2;
    source->allowDynamicResolution = true;
    source->clearFlags = host::CameraClearFlags::Depth;
    source->SetProjectionMatrix(glm::mat4(2.0f));
    source->transform().SetPosition({1, 2, 3});
    source->transform().SetRotation(glm::quat(glm::radians(glm::vec3(0, 45, 0))));
    source->Object()->SetLayer(9);

    auto copy = MakeCamera("Copy");
    copy->CopyFrom(*source);
    EXPECT_EQ(copy->WriteFields(), source->WriteFields());
    EXPECT_EQ(copy->Aspect(), 2.0f);
    EXPECT_EQ(copy->ProjectionMatrix(), glm::mat4(2.0f));
    EXPECT_FALSE(copy->HasWorldToCameraMatrix());
    ExpectNear(copy->transform().Position(), {1, 2, 3}, 1e-5f, "placement");
    // No view matrix was set on the source, so the copy computes its own from its transform. The
    // two agree only because the placement was copied too.
    EXPECT_EQ(copy->WorldToCameraMatrix(), source->WorldToCameraMatrix());
    EXPECT_EQ(copy->Object()->Layer(), 9);
}

TEST_F(CameraTest, DumpHoldsEveryCameraInAStableForm) {
    auto ui = MakeCamera("UI Root", 10);
    ui->orthographic = true;
    auto off = MakeCamera("Off", -1);
    off->SetEnabled(false);
    off->SetProjectionMatrix(glm::mat4(1.0f));

    const nlohmann::json dump = host::Camera::Dump(d.Host());
    ASSERT_EQ(dump.size(), 2u);
    EXPECT_EQ(dump.dump(), host::Camera::Dump(d.Host()).dump());
    // The entries are not in depth order: depth 10 comes before depth -1. Unlike AllCameras, the
    // dump also keeps disabled cameras.
    EXPECT_EQ(dump[0]["object"], "UI Root");
    EXPECT_EQ(dump[0]["orthographic"], true);
    EXPECT_EQ(dump[0]["pixelRect"], nlohmann::json({0, 0, 1080, 1920}));
    EXPECT_EQ(dump[1]["enabled"], false);
    EXPECT_EQ(dump[1]["projectionMatrixSet"], true);
    // An identity matrix reads the same by rows and by columns, so this does not settle which of
    // them the dump writes.
    EXPECT_EQ(dump[1]["projectionMatrix"][0], nlohmann::json({1, 0, 0, 0}));
    // Keys come sorted, so a camera's settings read the same in every dump.
    std::string previous;
    for (const auto& [key, value] : dump[0].items()) {
        // The empty start value sorts before any real key, and the strict comparison also rules
        // out repeated keys.
        EXPECT_LT(previous, key);
        previous = key;
    }
    for (const char* key : {"allowDynamicResolution", "backgroundColor", "clearFlags", "cullingMask", "depth",
                            "farClipPlane", "fieldOfView", "nearClipPlane", "rect", "worldToCameraMatrix"})
        EXPECT_TRUE(dump[0].contains(key)) << key;
}

TEST_F(CameraTest, ClonesAndScenesKeepTheViewRectangleAndTheSwitch) {
    auto camera = MakeCamera("Cam");
    camera->rect = {0.125f, 0, 0.75f, 1};
    camera->allowDynamicResolution = true;
    auto clone = d.Host().Instantiate(*camera->Object())->GetComponent<host::Camera>();
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->rect, camera->rect);
    EXPECT_TRUE(clone->allowDynamicResolution);
    // A rectangle with a string among its four numbers is rejected with an exception instead of
    // being read as a default.
    EXPECT_THROW(d.Host().InstantiateTree(nlohmann::json::parse(
                     R"({"name":"Bad","components":[{"type":"Camera","rect":[0,0,"wide",1]}]})")),
                 std::invalid_argument);
}

}  // namespace
