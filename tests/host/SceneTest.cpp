/*
 * Runs the host through scene loads, unloads and a camera projection, and checks what code living
 * in a scene can observe. A test registers its scenes or creates its objects first, then starts
 * the work, and pumps frames where the work finishes only over frames. Both load tests pin an
 * order of events.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Camera.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/SceneLoadOperation.h"
#include "support/HostDriver.h"

namespace {

struct Owner : host::Component {};

// Keeps references to the host and the log across its suspension, so both must outlive the
// routine.
host::Routine LoadAndNote(host::Host& h, std::vector<std::string>& log) {
    auto op = h.LoadSceneAsync("Level", host::LoadSceneMode::Single);
    log.push_back("requested");
    co_await std::static_pointer_cast<host::AsyncOperation>(op);
    log.push_back("resumed");
}

TEST(SceneTest, AsyncLoadRaisesTheNoticeBeforeTheWaitingRoutineResumes) {
    testsupport::HostDriver d("scene");
    d.Host().RegisterScene("Level", {{"objects", {{{"name", "LevelRoot"}}}}});
    auto app = d.Host().CreateObject("App");
    // The waiting routine runs on a component of App, so App has to survive the unloading that a
    // Single load brings.
    d.Host().DontDestroyOnLoad(app.get());
    auto owner = app->AddComponent<Owner>();
    std::vector<std::string> log;
    d.Host().AddSceneLoadedHandler(
        [&](host::Scene& s, host::LoadSceneMode) { log.push_back("loaded:" + s.Name()); });
    owner->StartRoutine(LoadAndNote(d.Host(), log));
    d.PumpFrames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"requested", "loaded:Level", "resumed"}));
    EXPECT_EQ(d.Host().ActiveScene()->Name(), "Level");

    auto unload = d.Host().UnloadSceneAsync("Level");
    // Found before the next frame, while the unload is still pending; the held pointer can then be
    // asked whether its object was destroyed.
    auto root = d.Host().Find("LevelRoot");
    ASSERT_TRUE(root);
    d.PumpFrames(1);
    EXPECT_TRUE(root->IsDestroyed());
    EXPECT_FALSE(app->IsDestroyed());
}

TEST(SceneTest, CameraMatricesFollowItsSettings) {
    testsupport::HostDriver d("camera");
    auto obj = d.Host().CreateObject("Cam");
    auto cam = obj->AddComponent<host::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 1;
    cam->aspect = 1;
    cam->nearClipPlane = 0.01f;
    cam->farClipPlane = 10;
    obj->transform().localPosition = {0, 0, -5};
    glm::vec3 vp = cam->WorldToViewportPoint({0.5f, -0.5f, 0});
    // A half-height of 1 and an aspect of 1 show -1 to 1 on both axes: x is (0.5 + 1) / 2 = 0.75,
    // y is (-0.5 + 1) / 2 = 0.25. z is the distance from the camera, 0 - (-5) = 5.
    EXPECT_NEAR(vp.x, 0.75f, 1e-5);
    EXPECT_NEAR(vp.y, 0.25f, 1e-5);
    EXPECT_NEAR(vp.z, 5.0f, 1e-5);
    EXPECT_EQ(cam->TypeName(), "Camera");
}

}  // namespace

namespace {

struct SeesSibling : host::Component {
    bool sawLater = false;
    void OnCreate() override { sawLater = host::Host::Current().Find("Later") != nullptr; }
};

TEST(SceneTest, EveryObjectOfASceneExistsBeforeTheFirstCreationNotice) {
    testsupport::HostDriver d("scene-batch");
    d.Host().Registry().Register<SeesSibling>("SeesSibling");
    d.Host().RegisterScene(
        "First", {{"objects",
                   {{{"name", "Early"}, {"components", {{{"type", "SeesSibling"}}}}}, {{"name", "Later"}}}}});
    ASSERT_TRUE(d.Host().LoadScene("First"));
    auto early = d.Host().Find("Early");
    ASSERT_TRUE(early);
    EXPECT_TRUE(early->GetComponent<SeesSibling>()->sawLater);
}

}  // namespace
