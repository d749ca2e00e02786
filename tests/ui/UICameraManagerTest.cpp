// The UI cameras: the default camera, cameras made by scripts, the
// registry's operations and the manager's life cycle.
#include <gtest/gtest.h>

#include "UICameraFixture.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIEventCamera.h"
#include "widgets/ScreenFit.h"

namespace uitest {
namespace {

using FrameWork::UICameraManager;
using host::CameraClearFlags;
// Exercises how the manager builds, registers, replaces and drops UI cameras, with C++ and Lua
// working on the same instance. Cameras are registered by name, while the default camera is also
// held in a field of its own, so the two can differ after a removal. Layer names become bits in
// two masks: one decides what a camera draws, the other which layers receive its input. Creation
// needs a live UI root.
constexpr int kSivrelBit = 1 << 8;
// Together with the bit above this gives 256 + 512 = 768, the culling mask expected of the default
// camera.
constexpr int kNoEventBit = 1 << 9;

class UICameraManagerTest : public UICameraFixture {};

TEST_F(UICameraManagerTest, DefaultCameraIsBuiltOnceUnderTheFirstRootWithTheUISettings) {
    // A second root, made after the fixture's, shows that the camera goes under the first one and
    // not the latest.
    auto later = driver.Host().CreateObject("Second Root");
    later->AddComponent<uikit::UIRoot>();
    auto camera = manager->GetDefaultSivrelCamera();
    ASSERT_TRUE(camera);
    // The second call must return the same camera, and the name list below must still have a
    // single entry.
    EXPECT_EQ(manager->GetDefaultSivrelCamera(), camera);
    EXPECT_EQ(manager->GetUICameraNames(), (std::vector<std::string>{"UICamera"}));

    auto* object = camera->Object();
    EXPECT_EQ(object->Name(), "UICamera");
    EXPECT_EQ(object->transform().Parent(), rootObject.get());
    EXPECT_EQ(camera->depth, 10);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(camera->backgroundColor, glm::vec4(0, 0, 0, 1));
    // The camera draws both layers, but its event mask further down holds only the first, which
    // lets a window stay visible without taking input.
    EXPECT_EQ(camera->cullingMask, kSivrelBit | kNoEventBit);
    EXPECT_FALSE(camera->allowHDR);
    EXPECT_FALSE(camera->allowMSAA);
    EXPECT_FALSE(camera->useOcclusionCulling);
    EXPECT_FALSE(camera->allowDynamicResolution);
    EXPECT_TRUE(camera->orthographic);
    EXPECT_EQ(camera->orthographicSize, 1);
    EXPECT_EQ(camera->nearClipPlane, -10);
    EXPECT_EQ(camera->farClipPlane, 10);

    auto events = object->GetComponent<uikit::UIEventCamera>();
    ASSERT_TRUE(events);
    EXPECT_EQ(events->eventReceiverMask, kSivrelBit) << "input for the input layer only";
    EXPECT_TRUE(events->useTouch);
    EXPECT_TRUE(events->useKeyboard);
    EXPECT_FALSE(events->useMouse);
    EXPECT_FALSE(events->useController);
    EXPECT_TRUE(object->GetComponent<Lumara::ScreenFit>());
}

TEST_F(UICameraManagerTest, ScriptCamerasClearToBlackAndANameIsBuiltOnce) {
    // The arguments are name, depth, layer, whether to clear to a solid colour, and the layers to
    // draw. Leaving out the fourth means a solid clear. Leaving out the list draws the camera's
    // own layer, so "X" gets 256 and "F" gets 512, whereas an empty list draws nothing.
    lua->DoString(R"(
        X = M:CreateUICamera("X", 20, "Sivrel")
        Again = M:CreateUICamera("X", 5, "Sivrel_NoEvent", false, {"Sivrel_NoEvent"})
        Empty = M:CreateUICamera("E", 3, "Sivrel", true, {})
        Four = M:CreateUICamera("F", 4, "Sivrel_NoEvent", false)
    )");
    auto x = manager->GetUICameras("X");
    ASSERT_TRUE(x);
    EXPECT_EQ(lua->DoString("return X == Again").at(0).AsBool(), true);
    EXPECT_EQ(x->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(x->backgroundColor, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(x->depth, 20) << "the second call changes nothing";
    EXPECT_EQ(x->cullingMask, kSivrelBit);
    EXPECT_EQ(manager->GetUICameras("E")->cullingMask, 0) << "an empty list culls everything";
    // The drawing list does not affect input: "E" draws nothing but still receives events for its
    // own layer.
    EXPECT_EQ(manager->GetUICameras("E")->Object()->GetComponent<uikit::UIEventCamera>()->eventReceiverMask,
              kSivrelBit);
    auto four = manager->GetUICameras("F");
    EXPECT_EQ(four->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(four->cullingMask, kNoEventBit);
    // The names come back sorted, although the script created X first.
    EXPECT_EQ(manager->GetUICameraNames(), (std::vector<std::string>{"E", "F", "X"}));
}

TEST_F(UICameraManagerTest, WithoutAUIRootCreationRaisesAndRegistersNothing) {
    driver.Host().DestroyImmediate(rootObject.get());
    ASSERT_EQ(uikit::UIRoot::Root(), nullptr);
    // The failure reaches the script as an ordinary Lua error that pcall can catch, with the
    // message intact; the direct C++ call below throws a runtime_error.
    const std::string error = ErrorOf("M:CreateUICamera('X', 20, 'Sivrel')");
    EXPECT_NE(error.find("UI root"), std::string::npos) << error;
    // A failed creation must not leave a name behind, or a later call with that name would find an
    // entry without a camera.
    EXPECT_TRUE(manager->GetUICameraNames().empty());
    EXPECT_FALSE(manager->GetUICameras("X"));
    EXPECT_THROW(manager->GetDefaultSivrelCamera(), std::runtime_error);
    EXPECT_FALSE(manager->DefaultUICamera());
}

TEST_F(UICameraManagerTest, RegistryOperationsKeepTheDefaultFieldAsThePartHasIt) {
    auto own = manager->CreateUICamera("Own", 30, "Sivrel");
    // This sets the default field and also registers the camera under the given name, so the same
    // camera is now listed as both "Own" and "Main".
    manager->SetDefaultUICamera("Main", own);
    EXPECT_EQ(manager->GetDefaultSivrelCamera(), own);
    EXPECT_EQ(manager->GetUICameras("Main"), own);
    auto other = manager->CreateUICamera("Other", 31, "Sivrel");
    manager->SetDefaultUICamera("Main", other);
    EXPECT_EQ(manager->GetUICameras("Main"), other) << "the entry is replaced";

    auto names = manager->GetUICameraNames();
    names.push_back("junk");
    // The three names are "Main", "Other" and "Own"; the pushed entry changed only the local
    // vector.
    EXPECT_EQ(manager->GetUICameraNames().size(), 3u) << "the names are a copy";
    EXPECT_EQ(lua->DoString("local n = M:GetUICameraNames(); n[#n + 1] = 'x'; return #M:GetUICameraNames()")
                  .at(0)
                  .AsInteger(),
              3);

    manager->DestroyUICamera("Main");
    EXPECT_FALSE(manager->GetUICameras("Main"));
    EXPECT_EQ(manager->DefaultUICamera(), other) << "the default field is left as it is";
    manager->DestroyUICamera("nothing");  // an unknown name is ignored
    // The object's destruction is checked only after a frame has been pumped.
    driver.PumpFrames(1);
    EXPECT_TRUE(other->Object()->IsDestroyed());
    // The default field still refers to the destroyed camera, so a plain null check would return
    // it; the manager has to look at the destroyed state and build a new one.
    auto rebuilt = manager->GetDefaultSivrelCamera();
    EXPECT_NE(rebuilt, other) << "a destroyed default counts as none";
    EXPECT_EQ(rebuilt->Object()->Name(), "UICamera");
}

TEST_F(UICameraManagerTest, ClearFlagSettersIgnoreNilAndSwitchTheMode) {
    auto camera = manager->CreateUICamera("C", 1, "Sivrel");
    // The setters belong to the class table and are called with a dot, taking the camera as their
    // argument. The camera starts with a solid clear, so switching to depth first is a visible
    // change.
    lua->DoString(R"(
        FrameWork.UICameraManager.SetClearFlagsSolidColor(nil)
        FrameWork.UICameraManager.SetClearFlagsDepthOnly(nil)
        C = M:GetUICameras("C")
        FrameWork.UICameraManager.SetClearFlagsDepthOnly(C)
    )");
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Depth);
    lua->DoString("FrameWork.UICameraManager.SetClearFlagsSolidColor(C)");
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::SolidColor);
    EXPECT_EQ(lua->DoString("return M:GetUICameras('none') == nil").at(0).AsBool(), true);
}

TEST_F(UICameraManagerTest, InitMakesTheMapAndEndsAfterOneFrameAndExitDropsIt) {
    EXPECT_EQ(manager->UICameraMap(), nullptr);
    // The routine runs up to its first wait as soon as it is started, so the map exists before any
    // frame is pumped. The other tests create cameras without Init, so creation does not depend on
    // it.
    auto handle = manager->StartRoutine(manager->Init());
    ASSERT_NE(manager->UICameraMap(), nullptr);
    EXPECT_FALSE(handle->Finished());
    driver.PumpFrames(1);
    EXPECT_TRUE(handle->Finished());
    manager->CreateUICamera("X", 1, "Sivrel");
    manager->Exit();
    EXPECT_EQ(manager->UICameraMap(), nullptr);
    // After Exit a lookup still has to cope with the absent map and answer with nothing.
    EXPECT_FALSE(manager->GetUICameras("X"));
    EXPECT_TRUE(driver.Host().Records().Has("manager", "UICameraManager.Exit"));
}

TEST_F(UICameraManagerTest, AnUnknownLayerAddsNoBitAndIsNamedInAWarning) {
    // One known and one unknown layer: the known one still counts, so the mask is 256 and not
    // zero.
    auto camera =
        manager->CreateUICamera("Odd", 1, "Sivrel", true, std::vector<std::string>{"Sivrel", "Nowhere"});
    EXPECT_EQ(camera->cullingMask, kSivrelBit);
    EXPECT_NE(logged.str().find("'Nowhere'"), std::string::npos) << logged.str();
    // With no list given, the unknown layer feeds both masks, so the camera neither draws nor
    // receives input.
    auto lost = manager->CreateUICamera("Lost", 1, "Nowhere2");
    EXPECT_EQ(lost->cullingMask, 0);
    EXPECT_EQ(lost->Object()->GetComponent<uikit::UIEventCamera>()->eventReceiverMask, 0);
    EXPECT_EQ(manager->GetUICameras("Lost"), lost) << "still built and registered";
    // The log accumulates over the test, and the quotes keep the two names apart: the earlier
    // search for 'Nowhere' cannot match 'Nowhere2'.
    EXPECT_NE(logged.str().find("'Nowhere2'"), std::string::npos);
}

TEST_F(UICameraManagerTest, ScriptsSeeTheInstanceAndWrongArgumentsNameTheOperation) {
    // Each call passes one argument of the wrong type, a table as the name or a number as the
    // layer list, and the error must name the operation that was called.
    EXPECT_NE(ErrorOf("M:CreateUICamera({}, 20, 'Sivrel')").find("CreateUICamera"), std::string::npos);
    EXPECT_NE(ErrorOf("M:DestroyUICamera({})").find("DestroyUICamera"), std::string::npos);
    EXPECT_NE(ErrorOf("M:CreateUICamera('Y', 1, 'Sivrel', true, 7)").find("CreateUICamera"),
              std::string::npos);
    // A script can clear the published instance; the manager itself lives on through the fixture's
    // handle, so it can be published again and still equals M.
    lua->DoString("FrameWork.UICameraManager.Instance = nil");
    EXPECT_EQ(UICameraManager::Instance(), nullptr);
    UICameraManager::SetInstance(manager.get());
    EXPECT_EQ(lua->DoString("return FrameWork.UICameraManager.Instance == M").at(0).AsBool(), true);
    // The root is designed for 1080 by 1920, so at this size 1080 / 1440 = 0.75 of the width is
    // used; the remaining 0.25 is split between both sides, which gives the 0.125 checked below.
    host::Screen::SetResolution(1440, 1920, true);
    auto camera = manager->GetDefaultSivrelCamera();
    auto fit = camera->Object()->GetComponent<Lumara::ScreenFit>();
    auto use =
        lua->DoString("return function(s, fit) if fit then s:FitScreen() else s:ResetCameraRect() end end")
            .at(0)
            .AsRef();
    lua->Call(use, {luab::Value::Object(fit), luab::Value(true)});
    EXPECT_NEAR(camera->rect.x, 0.125f, 1e-6);
    lua->Call(use, {luab::Value::Object(fit), luab::Value(false)});
    EXPECT_EQ(camera->rect, glm::vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace uitest
