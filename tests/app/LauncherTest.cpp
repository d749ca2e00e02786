/*
 * Starts the game from registered scenes, or from a ready configuration record, and checks what
 * exists right after creation: the configuration, the logger settings, the persistent objects and
 * the login scene. Most tests fill the host first, with built-in assets and a scene named
 * "Launch", and then call StartFromFirstScene, since creation reads both. The two reuse tests
 * check the opposite side, where a second launcher or objects that are already there must leave
 * the running state as it was.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "app/AppStart.h"
#include "app/LumaraApp.h"
#include "app/SceneManager.h"
#include "framework/FileHelper.h"
#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Resources.h"
#include "publisher/KivoSDK.h"

namespace apptest {
namespace {

class LauncherTest : public AppFixture {};

TEST_F(LauncherTest, CreationInstallsConfigurationLoggerAndPersistentObjects) {
    // The asset has to be in place before the start, because the logger settings are checked with
    // no frame pumped in between. Level 2 is read back below as Warnning, and buildtype 2 as
    // NormalCompression.
    Host().BuiltIn().Add("LogerConfig.asset", R"({"tag": 4, "level": 2})");
    Host().RegisterScene("Launch", FirstScene({{"PackVersion", "3.1.0"}, {"buildtype", 2}}));
    ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));

    ASSERT_NE(FrameWork::GameConfig::Config(), nullptr);
    EXPECT_EQ(FrameWork::GameConfig::Config()->PackVersion, "3.1.0");
    EXPECT_EQ(FrameWork::GameConfig::Config()->AssetVersion, "1.0.9");  // missing fields keep their defaults
    EXPECT_EQ(FrameWork::LMDebuger::_Config().tag, 4);
    EXPECT_EQ(FrameWork::LMDebuger::_Config().level, FrameWork::LoggerLevel::Warnning);
    EXPECT_EQ(FrameWork::FileHelper::buildType, FrameWork::ApkBuildType::NormalCompression);

    auto gesture = Host().Find(FrameWork::Launcher::GestureObjectName);
    ASSERT_TRUE(gesture);
    EXPECT_TRUE(gesture->IsPersistent());
    auto appObject = Host().Find("App");
    ASSERT_TRUE(appObject);
    EXPECT_TRUE(appObject->GetComponent<Lumara::LumaraApp>());
    EXPECT_EQ(App(), appObject->GetComponent<Lumara::LumaraApp>().get());
    auto kivo = Host().Find("KivoSDK");
    ASSERT_TRUE(kivo);
    EXPECT_TRUE(kivo->IsPersistent());
    EXPECT_EQ(KivoSDK::shareInstance(), kivo->GetComponent<KivoSDK>());

    // The login scene took the UI root and its panel, and became the delegate.
    EXPECT_EQ(FrameWork::UIHelper::GlobalUIGo.lock(), Host().Find("UI Root"));
    EXPECT_TRUE(Host().Find("DefaultLoginPanle")->FindChild("BottomArea")->ActiveSelf());
    EXPECT_TRUE(std::dynamic_pointer_cast<Lumara::LoginSence>(App()->AppDelegate));
}

TEST_F(LauncherTest, BackgroundCameraHasExactlyItsSettings) {
    Host().RegisterScene("Launch", FirstScene(nlohmann::json::object()));
    ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    auto object = Host().Find("SolidColorBGCamera");
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(object->transform().Position(), glm::vec3(0.0f));
    auto camera = object->GetComponent<host::Camera>();
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->clearFlags, host::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(camera->depth, -30.0f);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->orthographicSize, 1.0f);
    EXPECT_EQ(camera->nearClipPlane, 0.01f);
    EXPECT_EQ(camera->farClipPlane, 10.0f);
    // A mask of 0 selects no layer, so this camera draws no objects and only fills the screen with
    // opaque black.
    EXPECT_EQ(camera->cullingMask, 0);
    EXPECT_FALSE(camera->allowHDR);
    EXPECT_FALSE(camera->allowMSAA);
    EXPECT_FALSE(camera->useOcclusionCulling);
}

TEST_F(LauncherTest, SecondLauncherDoesNothing) {
    Host().RegisterScene("Launch", FirstScene({{"PackVersion", "3.1.0"}}));
    ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));
    driver->PumpFrames(2);
    auto* app = App();
    // Counted after two frames, so that objects the first start creates late are not put down to
    // the second launcher.
    const size_t creations = Host().Records().Count("object.create");

    Host().RegisterScene(
        "Later", {{"objects",
                   {{{"name", "Launcher"},
                     {"components", {{{"type", "Launcher"}, {"AppConfig", {{"PackVersion", "9"}}}}}}}}}});
    ASSERT_TRUE(Host().LoadScene("Later", host::LoadSceneMode::Additive));
    // The later launcher brings PackVersion "9"; the first record stays in force because the
    // second one never installs its own.
    EXPECT_EQ(FrameWork::GameConfig::Config()->PackVersion, "3.1.0");
    EXPECT_EQ(App(), app);
    EXPECT_EQ(Host().FindObjectsOfType<Lumara::LumaraApp>().size(), 1u);
    EXPECT_EQ(Host().Records().Count("object.create"), creations + 1);  // only the later scene's own object
}

TEST_F(LauncherTest, ExistingAppAndBackgroundCameraAreReusedUnchanged) {
    // Listed before the launcher: the host builds a scene's roots one by one
    // and runs each root's creation notices when that root is built.
    auto scene = FirstScene(nlohmann::json::object());
    // A reference into the scene, so the inserts change what is registered below. Both go to the
    // front: the camera ends up first, "App" second and the original objects after them.
    auto& objects = scene["objects"];
    nlohmann::json app = {{"name", "App"}};
    nlohmann::json camera = {{"name", "SolidColorBGCamera"},
                             {"components", {{{"type", "Camera"}, {"depth", 5}, {"orthographic", false}}}}};
    objects.insert(objects.begin(), app);
    objects.insert(objects.begin(), camera);
    Host().RegisterScene("Launch", scene);
    ASSERT_TRUE(FrameWork::AppStart::StartFromFirstScene(Host()));

    // The launcher goes by the object's name alone. The bare "App" made by the scene has no
    // LumaraApp, none is added to it, and so there is no application object.
    EXPECT_EQ(App(), nullptr);
    EXPECT_TRUE(Host().FindObjectsOfType<Lumara::LumaraApp>().empty());
    auto found = Host().Find("SolidColorBGCamera");
    ASSERT_TRUE(found);
    // A reused camera is not made persistent either, and it keeps the depth and projection the
    // scene gave it.
    EXPECT_FALSE(found->IsPersistent());
    EXPECT_EQ(found->GetComponents<host::Camera>().size(), 1u);
    EXPECT_EQ(found->GetComponent<host::Camera>()->depth, 5.0f);
    EXPECT_FALSE(found->GetComponent<host::Camera>()->orthographic);
}

TEST_F(LauncherTest, StartWithConfigGivesTheLauncherTheRecord) {
    FrameWork::FrameWorkConfig config;
    config.PackVersion = "4.0.0";
    // The record is filled by hand here, so the version file's name has to be copied from the test
    // content's own fields.
    config.VersionDataFileName = GameContent::ConfigFields()["VersionDataFileName"];
    config.DebugLua = false;
    auto launcher = FrameWork::AppStart::StartWithConfig(Host(), config);
    ASSERT_TRUE(launcher);
    // Compares addresses, not contents: the configuration in force is the record held by the
    // launcher, neither the local one nor a further copy.
    EXPECT_EQ(FrameWork::GameConfig::Config(), launcher->AppConfig.get());
    EXPECT_EQ(FrameWork::GameConfig::Config()->PackVersion, "4.0.0");
    EXPECT_TRUE(PumpUntilInit());
}

}  // namespace
}  // namespace apptest
