// The toolbox's screen, camera, conversion and input helpers, its shared
// flags and its direct preferences, called from scripts.
#include <gtest/gtest.h>

#include "UIHelperSceneFixture.h"
#include "platform/animation/CameraBrain.h"
#include "platform/animation/VirtualCamera.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/host/Asset.h"
#include "platform/host/Preferences.h"
#include "platform/lua/HostBindings.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIWidget.h"
#include "widgets/ScreenFit.h"

namespace uitest {
namespace {

// Calls UIHelper from Lua and checks the effect on the C++ side: the camera's fields, the host's
// records, the injected input and UIHelper's static members. The scene tests share the fixture's
// state, UI root and camera manager, and let frames pass where input or a removed component must
// first take effect. Static flags outlive a test, so the one that changes the dress and
// parked-object values puts them back. The preferences test stands apart from the fixture, because
// it has to end one host and start another over the same folder.
constexpr int kSivrel = 8;

using FrameWork::UIHelper;

// Expects x, y and z as the first three results; at() throws if the script returned fewer.
glm::vec3 Vec3Of(const std::vector<luab::Value>& r) {
    return {static_cast<float>(r.at(0).AsNumber()), static_cast<float>(r.at(1).AsNumber()),
            static_cast<float>(r.at(2).AsNumber())};
}

// Screen changes are read back from the host's records, since a resolution request leaves its
// trace there.
class UIHelperSceneTest : public UIHelperSceneFixture {
protected:
    size_t Resolutions() { return driver.Host().Records().Count("screen", "resolution"); }
    // Takes the newest screen record whatever its action, and needs at least one to exist. The
    // test therefore asserts the count before it reads the detail.
    std::string LastResolution() { return driver.Host().Records().OfKind("screen").back().detail; }
};

TEST_F(UIHelperSceneTest, OriginalScreenSizeBecomesAFullScreenResolution) {
    // Counted relative to this point, because the fixture's own setup has already set a
    // resolution.
    const size_t before = Resolutions();
    // Both sides must be at least 1 after the fraction is dropped: 0.9 becomes 0 and is refused
    // like zero and negative sizes.
    for (const char* size : {"0, 0", "1080, 0", "0, 1920", "-5, 1920", "0.9, 1920"}) {
        Run(std::string("UIHelper.SetOriginalScreenWidthAndHeight(") + size +
            ") UIHelper.SetOriginalScreenResolution()");
        EXPECT_EQ(Resolutions(), before) << "nothing asked for " << size;
    }
    auto sizes =
        Run("UIHelper.SetOriginalScreenWidthAndHeight(1080.7, 1920.2) UIHelper.SetOriginalScreenResolution()"
            " return UIHelper.GetOriginalScreenWidth(), UIHelper.GetOriginalScreenHeight()");
    // The getters keep the fractions, while the request below cuts 1080.7 x 1920.2 down to
    // 1080x1920.
    EXPECT_FLOAT_EQ(sizes.at(0).AsNumber(), 1080.7f);
    EXPECT_FLOAT_EQ(sizes.at(1).AsNumber(), 1920.2f);
    ASSERT_EQ(Resolutions(), before + 1);
    EXPECT_EQ(LastResolution(), "1080x1920 fullscreen");
}

TEST_F(UIHelperSceneTest, ScreenFitOfTheCamerasObject) {
    auto camera = MakeCamera("Cam");
    // A landscape screen, so that fitting a portrait picture into it has to narrow the camera's
    // rectangle.
    host::Screen::SetResolution(1920, 1080, false);
    RunWith("UIHelper.CameraFitScreen(A)", {V(camera)});
    EXPECT_EQ(camera->rect, glm::vec4(0, 0, 1, 1)) << "no screen fit yet: nothing";

    RunWith("UIHelper.AddFitScreen(A) UIHelper.CameraFitScreen(A)", {V(camera)});
    ASSERT_TRUE(camera->Object()->GetComponent<Lumara::ScreenFit>());
    // A picture 1080 high at a ratio of 0.5625 is 607.5 wide, and 607.5 / 1920 is about 0.316 of
    // the screen. What is left is split evenly, which puts the left edge at about 0.342.
    const float width = 0.5625f * 1080 / 1920;
    EXPECT_NEAR(camera->rect.x, (1 - width) / 2, 1e-5);
    EXPECT_NEAR(camera->rect.z, width, 1e-5);
    RunWith("UIHelper.CameraResetRect(A)", {V(camera)});
    EXPECT_EQ(camera->rect, glm::vec4(0, 0, 1, 1));

    RunWith("UIHelper.RemoveFitScreen(A)", {V(camera)});
    // The component is looked for after a frame has passed, which gives its removal time to
    // complete.
    driver.PumpFrames(1);
    EXPECT_FALSE(camera->Object()->GetComponent<Lumara::ScreenFit>());
    // Removing it twice, fitting without it and passing nil must all pass without an error.
    RunWith("UIHelper.RemoveFitScreen(A) UIHelper.CameraFitScreen(nil) UIHelper.AddFitScreen(nil)",
            {V(camera)});
}

TEST_F(UIHelperSceneTest, CameraSettingsVirtualCameraAndBrain) {
    auto camera = MakeCamera("Cam");
    auto rt = std::make_shared<host::RenderTexture>(64, 64, 0);
    // Sets and reads in one script, so the texture returned is the one just assigned and must be
    // the same object, not a copy.
    auto result = RunWith(
        "UIHelper.SetRenderTexture(A, B) UIHelper.SetCameraDepthOnly(A)"
        " return UIHelper.GetCameraRenderTexture(A), UIHelper.GetMainCamera()",
        {V(camera), V(rt)});
    EXPECT_EQ(camera->targetTexture, rt);
    EXPECT_EQ(result.at(0).As<host::RenderTexture>(), rt);
    EXPECT_TRUE(result.at(1).IsNil()) << "no camera is tagged MainCamera";
    EXPECT_EQ(camera->clearFlags, host::CameraClearFlags::Depth);

    // The virtual camera and the brain sit on one object, and the helpers are given that object
    // and find the component themselves.
    auto rig = driver.Host().CreateObject("Rig");
    auto virtualCamera = rig->AddComponent<host::VirtualCamera>();
    auto brain = rig->AddComponent<host::CameraBrain>();
    RunWith(
        "UIHelper.SettingVirtualCamera(A, Vector3(1, 2, 3), Vector3(0, 90, 0), 35)"
        " UIHelper.EnableCameraBrain(A, false)",
        {V(rig)});
    EXPECT_EQ(rig->transform().localPosition, glm::vec3(1, 2, 3));
    EXPECT_NEAR(rig->transform().LocalEulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(virtualCamera->fieldOfView, 35);
    EXPECT_FALSE(brain->Enabled());
    // The nil object must be ignored without an error, and must not keep the brain from being
    // switched on again.
    RunWith(
        "UIHelper.EnableCameraBrain(A, true) UIHelper.SettingVirtualCamera(nil, Vector3(0, 0, 0),"
        " Vector3(0, 0, 0), 1)",
        {V(rig)});
    EXPECT_TRUE(brain->Enabled());
}

TEST_F(UIHelperSceneTest, BlurIsAskedOfTheWindowManagerInItsOrder) {
    auto texture = std::make_shared<host::Texture>(8, 8);
    // The helper takes (5, texture, 0.5, callback) but the manager receives (nil, 5, texture,
    // callback, 0.5): an empty first argument, and the callback ahead of the number. The count is
    // kept in n because the length operator is unreliable on a table that starts with nil.
    // Identity is compared inside Lua, where the function and the texture can be tested directly.
    auto result = RunWith(
        "local cb = function() end UIHelper.GetBlur(5, A, 0.5, cb) local c = BlurCalls[1]"
        " return #BlurCalls, c.n, c[1] == nil, c[2], c[3] == A, c[4] == cb, c[5]",
        {V(texture)});
    EXPECT_EQ(result.at(0).AsInteger(), 1);
    EXPECT_EQ(result.at(1).AsInteger(), 5);
    EXPECT_TRUE(result.at(2).AsBool());
    EXPECT_EQ(result.at(3).AsInteger(), 5);
    EXPECT_TRUE(result.at(4).AsBool());
    EXPECT_TRUE(result.at(5).AsBool());
    EXPECT_DOUBLE_EQ(result.at(6).AsNumber(), 0.5);
}

TEST_F(UIHelperSceneTest, ScreenAndUIPositionsRoundTripThroughTheUIRoot) {
    auto camera = manager->GetDefaultSivrelCamera();
    ASSERT_TRUE(camera);
    // A scaled and shifted root makes its local space differ from world space; with an identity
    // root, a helper that skipped the conversion would still pass.
    rootObject->transform().localScale = glm::vec3(2.0f / 1920);
    rootObject->transform().localPosition = {0.25f, -0.5f, 0};
    const glm::vec3 world = camera->ScreenToWorldPoint({540, 960, 0});
    const glm::vec3 local = rootObject->transform().InverseTransformPoint(world);
    // Guards the test itself: the two spaces must be clearly apart at the point compared below.
    ASSERT_GT(glm::distance(world, local), 0.1f);
    for (glm::vec2 point : {glm::vec2(100, 200), glm::vec2(540, 960), glm::vec2(1000, 1800)}) {
        auto back = RunWith(
            "local ui = UIHelper.ScreenToUIPosition(Vector3(A, B, 0)) local s = "
            "UIHelper.UIToScreenPosition(ui)"
            " return s.x, s.y, ui.x, RootArgs",
            {luab::Value(point.x), luab::Value(point.y)});
        EXPECT_NEAR(back.at(0).AsNumber(), point.x, 1e-2);
        EXPECT_NEAR(back.at(1).AsNumber(), point.y, 1e-2);
        // The script's GetUIRoot counts its arguments, so this also rules out a self argument.
        EXPECT_EQ(back.at(3).AsInteger(), 0) << "GetUIRoot takes no arguments";
        // `local` was worked out for the centre of the screen, so just that point can be compared
        // with it.
        if (point.x == 540) {
            EXPECT_NEAR(back.at(2).AsNumber(), local.x, 1e-3) << "in the root's local space";
        }
    }

    auto main = MakeCamera("Main", "MainCamera");
    main->Object()->transform().localPosition = {0, 0, -10};
    // With nil for the camera the main camera is used. The two 7s must not change the result, as
    // the expected value is worked out without them.
    auto viaMain =
        Vec3Of(Run("local p = UIHelper.WorldToUIPoint(Vector3(1, 2, 3), nil, 7, 7) return p.x, p.y, p.z"));
    const glm::vec3 screen = main->WorldToScreenPoint({1, 2, 3});
    // Only the screen x and y are carried over; the depth is replaced by 0 before the conversion
    // to UI space.
    const glm::vec3 expected = UIHelper::ScreenToUIPosition({screen.x, screen.y, 0});
    EXPECT_NEAR(glm::distance(viaMain, expected), 0, 1e-3);

    // Into the world of a camera object, at a distance in front of it.
    auto inFront = Vec3Of(RunWith(
        "local p = UIHelper.UIToWorldPosition(UIHelper.ScreenToUIPosition(Vector3(540, 960, 0)), A, 4)"
        " return p.x, p.y, p.z",
        {V(main->ObjectPtr())}));
    // The camera is at z = -10 and looks along +z, so 4 in front of it is -10 + 4 = -6.
    EXPECT_NEAR(inFront.z, -6, 1e-3);
    auto inCamera =
        Vec3Of(RunWith("local p = UIHelper.ConvertWorldToLocal(A.transform, Vector3(1, 1, 1))"
                       " return p.x, p.y, p.z",
                       {V(main->ObjectPtr())}));
    // The camera is neither turned nor scaled, so its position is simply subtracted: 1 - (-10) =
    // 11 in z.
    EXPECT_EQ(inCamera, glm::vec3(1, 1, 11));
}

TEST_F(UIHelperSceneTest, UICameraIsTheRootsEventCameraNotAManagedOne) {
    auto managed = manager->GetDefaultSivrelCamera();
    ASSERT_TRUE(managed);
    // The manager already has a default camera at this point, so nil shows that the helper does
    // not fall back to it.
    EXPECT_TRUE(Run("return UIHelper.GetUICamera()").at(0).IsNil()) << "no child named Camera";
    // The name and the parent both matter: the helper looks for a child called Camera under the
    // root and returns its event camera component.
    auto child = driver.Host().CreateObject("Camera", rootObject.get());
    child->AddComponent<host::Camera>();
    auto events = child->AddComponent<uikit::UIEventCamera>();
    auto result = Run("return UIHelper.GetUICamera()");
    EXPECT_EQ(result.at(0).As<uikit::UIEventCamera>(), events);
    EXPECT_NE(result.at(0).As<host::Component>()->Object(), managed->Object());
}

TEST_F(UIHelperSceneTest, TouchesPointerAndWheel) {
    auto& input = driver.Host().Input();
    input.InjectPointerMove({11, 22});
    driver.PumpFrames(1);
    // Asks for the touch at `index`. The helper falls back to the pointer whenever the index is
    // not in the current list of touches.
    auto touch = [&](int index) {
        auto r = RunWith("local p = UIHelper.GetTouchPosition(A) return p.x, p.y", {luab::Value(index)});
        return glm::vec2(r.at(0).AsNumber(), r.at(1).AsNumber());
    };
    auto two = [&] { return Run("return UIHelper.CheckTwoFinger()").at(0).AsBool(); };
    EXPECT_EQ(touch(0), glm::vec2(11, 22)) << "no touch: the pointer";
    EXPECT_FALSE(two());
    EXPECT_DOUBLE_EQ(Run("return UIHelper.GetMousePositionX()").at(0).AsNumber(), 11);

    input.InjectTouchDown(0, {100, 200});
    driver.PumpFrames(1);
    EXPECT_EQ(touch(0), glm::vec2(100, 200));
    EXPECT_EQ(touch(1), glm::vec2(11, 22)) << "only one touch";
    EXPECT_EQ(touch(-1), glm::vec2(11, 22)) << "a negative index never reads the list";
    EXPECT_FALSE(two());
    input.InjectTouchDown(1, {300, 400});
    driver.PumpFrames(1);
    EXPECT_EQ(touch(1), glm::vec2(300, 400));
    EXPECT_TRUE(two());
    // The earlier touches are still down, so this makes three at once and the check must turn
    // false again.
    input.InjectTouchDown(2, {500, 600});
    driver.PumpFrames(1);
    EXPECT_FALSE(two()) << "three is not two";

    input.InjectScroll(0.5f);
    driver.PumpFrames(1);
    // Compared with the host's own axis value and not with 0.5, so the test does not depend on how
    // the host scales a scroll. The next check keeps two zeros from passing as agreement.
    EXPECT_FLOAT_EQ(Run("return UIHelper.GetAxis()").at(0).AsNumber(), input.GetAxis("Mouse ScrollWheel"));
    EXPECT_NE(input.GetAxis("Mouse ScrollWheel"), 0);
}

TEST_F(UIHelperSceneTest, InteractionFollowsTheEventCamera) {
    ASSERT_TRUE(manager->GetDefaultSivrelCamera());
    // The panel, the widget and its collider are on the UI camera's layer, and the 200 x 200
    // button covers the centre of the screen, where the touch lands.
    auto window = driver.Host().CreateObject("Win", rootObject.get());
    window->SetLayer(kSivrel);
    window->AddComponent<uikit::UIPanel>();
    auto button = driver.Host().CreateObject("Button", window.get());
    button->SetLayer(kSivrel);
    button->AddComponent<uikit::UIWidget>()->SetDimensions(200, 200);
    button->AddComponent<host::BoxCollider>()->SetSize({200, 200, 0});
    driver.PumpFrames(2);
    const std::string ask = "return UIHelper.UICameraInteract()";
    driver.Host().Input().InjectTouchDown(0, {540, 960});
    driver.PumpFrames(1);
    // Checked both against the event camera's own answer and against a fixed value, so a helper
    // that always returned the same thing would fail in one of the two phases.
    EXPECT_EQ(Run(ask).at(0).AsBool(), uikit::UIEventCamera::isOverUI());
    EXPECT_TRUE(Run(ask).at(0).AsBool());
    driver.Host().Input().InjectTouchUp(0, {540, 960});
    driver.PumpFrames(2);
    EXPECT_EQ(Run(ask).at(0).AsBool(), uikit::UIEventCamera::isOverUI());
    EXPECT_FALSE(Run(ask).at(0).AsBool()) << "the finger lifted";
}

TEST_F(UIHelperSceneTest, SharedFlagsAndPlatform) {
    auto result = Run(
        "UIHelper.ClickDressUpItem(4) UIHelper.SetUpdateDressMaskData(true) UIHelper.ShowReporter()"
        " UIHelper.SaveSetPositon(nil, Vector3(1, 2, 3))"
        " return UIHelper.DressUpItemID, UIHelper.GetUpdateDressMaskState(), UIHelper.mIsUpdateDressMaskData,"
        " UIHelper.ReleaseMode, UIHelper.IsMac(), UIHelper.CheckEditorState()");
    EXPECT_EQ(result.at(0).AsInteger(), 4);
    // The script's call changed the C++ static itself, not a copy held in Lua.
    EXPECT_EQ(UIHelper::DressUpItemID, 4);
    EXPECT_TRUE(result.at(1).AsBool());
    EXPECT_TRUE(result.at(2).AsBool());
    EXPECT_TRUE(result.at(3).AsBool());
    EXPECT_FALSE(result.at(4).AsBool()) << "the host stands for a device";
    EXPECT_FALSE(result.at(5).AsBool());
    // ReleaseMode is read-only for scripts: the assignment raises an error and the value stays
    // true.
    EXPECT_FALSE(ErrorOf("UIHelper.ReleaseMode = false").empty());
    EXPECT_TRUE(Run("return UIHelper.ReleaseMode").at(0).AsBool());
    // The platform is read at the time of the call, so changing the device here changes the next
    // answer.
    driver.Host().Device().platform = 0;
    EXPECT_TRUE(Run("return UIHelper.IsMac()").at(0).AsBool());

    // Resets the statics for later tests in the same process, and checks that a script's
    // assignment reaches C++.
    Run("UIHelper.mIsUpdateDressMaskData = false UIHelper.DressUpItemID = 0");
    EXPECT_FALSE(UIHelper::mIsUpdateDressMaskData);
    // The global UI object: parked by scripts, empty once destroyed.
    auto go = driver.Host().CreateObject("Parked");
    RunWith("UIHelper.GlobalUIGo = A", {V(go)});
    // The static holds a weak pointer, so parking an object does not keep it alive.
    EXPECT_EQ(UIHelper::GlobalUIGo.lock(), go);
    EXPECT_EQ(Run("return UIHelper.GlobalUIGo").at(0).As<host::SceneObject>(), go);
    driver.Host().DestroyImmediate(go.get());
    // `go` still holds the object here, so the weak pointer has not expired. The nil comes from
    // the object having been destroyed.
    EXPECT_TRUE(Run("return UIHelper.GlobalUIGo").at(0).IsNil());
    Run("UIHelper.GlobalUIGo = nil");
}

TEST(UIHelperPrefs, ValuesSurviveANewHostOverTheSameDeviceFolder) {
    std::string folder;
    {
        // The inner scope ends this host and its Lua state before the second host starts, so the
        // values can reach it only through the folder. The path is copied out because the driver
        // is gone by then.
        testsupport::HostDriver first("ui-prefs");
        folder = first.DeviceFolder();
        luab::State lua;
        luab::RegisterHostBindings(lua);
        FrameWork::RegisterUIBindings(lua);
        // Covers a stored value, a missing key that gives the caller's default, and a key deleted
        // again before the save.
        auto result = lua.DoString(R"(
            UIHelper.PlayerPrefsSetString("name", "Mia")
            UIHelper.PlayerPrefsSetInt("level", 7)
            UIHelper.PlayerPrefsSetString("gone", "x")
            UIHelper.PlayerPrefsDeleteKey("gone")
            UIHelper.PlayerPrefsSave()
            return UIHelper.PlayerPrefsGetString("name", "d"), UIHelper.PlayerPrefsGetString("none", "d"),
                   UIHelper.PlayerPrefsGetInt("level", 0), UIHelper.PlayerPrefsGetInt("none", -3),
                   UIHelper.PlayerPrefsGetString("gone", "default")
        )");
        EXPECT_EQ(result.at(0).AsString(), "Mia");
        EXPECT_EQ(result.at(1).AsString(), "d");
        EXPECT_EQ(result.at(2).AsInteger(), 7);
        EXPECT_EQ(result.at(3).AsInteger(), -3);
        EXPECT_EQ(result.at(4).AsString(), "default");
    }
    testsupport::HostDriver second(testsupport::HostDriver::DefaultSettings(folder));
    // Read through the C++ functions, with defaults that differ from the stored values, so a lost
    // preference cannot look like a kept one.
    EXPECT_EQ(UIHelper::PlayerPrefsGetString("name", ""), "Mia");
    EXPECT_EQ(UIHelper::PlayerPrefsGetInt("level", 0), 7);
    // The deletion has to last as well, not just the values that were written.
    EXPECT_FALSE(second.Host().Prefs().HasKey("gone"));
}

}  // namespace
}  // namespace uitest
