/*
 * Runs the functions of FrameWork.LuaManagerHelper from Lua chunks and checks what they do on the
 * C++ side. The fixture publishes its managers and writes the Lua bundles first, then starts the
 * VM through the app and defines the globals H, n and count(). A script callback that counts
 * raises n, and the C++ side reads it back with N(). Timers and tweens move on only when a test
 * pumps frames, in steps of a quarter second, so their state can be checked at exact moments.
 */
#include <gtest/gtest.h>

#include "LuaHostFixture.h"
#include "app/LuaGameApp.h"
#include "app/SceneManager.h"
#include "content/LocalDataManager.h"
#include "net/NetManager.h"
#include "platform/graphics/MeshRenderer.h"
#include "platform/tween/MaterialColor.h"
#include "render/DeviceManager.h"
#include "sound/SoundManager.h"
#include "ui/UICameraManager.h"

namespace scripttest {
namespace {

// A VM started with the system's full binding and every manager published.
class LuaManagerHelperTest : public LuaHostFixture {
protected:
    void SetUp() override {
        LuaHostFixture::SetUp();
        managers = Host().CreateObject("Managers");
        Publish<FrameWork::SoundManager>();
        Publish<FrameWork::LocalDataManager>();
        Publish<FrameWork::NetManager>();
        Publish<FrameWork::SceneManager>();
        Publish<FrameWork::UICameraManager>();
        Publish<FrameWork::DeviceManager>();
        WriteStandardSet();
        gameApp->InitLuaVM();
        State().DoString("H = FrameWork.LuaManagerHelper; n = 0; function count() n = n + 1 end");
    }
    // The instances are static and were set from plain pointers to this test's components, so they
    // are cleared before the next test can meet them.
    void TearDown() override {
        FrameWork::SoundManager::SetInstance(nullptr);
        FrameWork::LocalDataManager::SetInstance(nullptr);
        FrameWork::NetManager::SetInstance(nullptr);
        FrameWork::SceneManager::SetInstance(nullptr);
        FrameWork::UICameraManager::SetInstance(nullptr);
        FrameWork::DeviceManager::SetInstance(nullptr);
        gameApp.reset();
        LuaHostFixture::TearDown();
    }
    template <class T>
    void Publish() {
        // The local handle ends with this function, so the component lives on through the object
        // it was added to; the instance itself gets only a plain pointer.
        auto manager = managers->AddComponent<T>();
        T::SetInstance(manager.get());
    }
    // The added 0.5 rounds to the nearest whole frame instead of cutting off: 1.75 s gives 7 +
    // 0.5, hence 7 frames of 0.25 s.
    void Seconds(double s) { driver->PumpFrames(static_cast<int>(s / 0.25 + 0.5), 0.25); }
    int64_t N() { return Eval("n").AsInteger(); }

    host::ObjectPtr managers;
    std::shared_ptr<Lumara::LuaGameApp> gameApp = std::make_shared<Lumara::LuaGameApp>();
};

TEST_F(LuaManagerHelperTest, TheSevenManagerGettersAnswerThePublishedInstances) {
    const std::pair<const char*, const char*> getters[] = {
        {"GetResManager", "ResManager"},       {"GetSoundManager", "SoundManager"},
        {"GetNetManage", "NetManager"},        {"GetLocalDataManager", "LocalDataManager"},
        {"GetSceneManager", "SceneManager"},   {"GetUICameraManager", "UICameraManager"},
        {"GetDeviceManager", "DeviceManager"},
    };
    for (const auto& [getter, type] : getters) {
        SCOPED_TRACE(getter);
        const std::string call = std::string("H.") + getter + "()";
        EXPECT_TRUE(Eval(call + " ~= nil and " + call + " == " + call).AsBool());
        EXPECT_NE(Eval("tostring(" + call + ")").AsString().find(type), std::string::npos);
    }
    // The getter looks the instance up when called, so clearing it shows at once, with no restart
    // of the VM.
    FrameWork::SoundManager::SetInstance(nullptr);
    EXPECT_TRUE(Eval("H.GetSoundManager() == nil").AsBool());
}

TEST_F(LuaManagerHelperTest, TypeLookupByFullNameAndTheOtherSmallHelpers) {
    EXPECT_TRUE(Eval("H.GetType('FrameWork.ResManager') == FrameWork.ResManager").AsBool());
    EXPECT_TRUE(Eval("H.GetType('FrameWork.NoSuchClass') == nil").AsBool());
    EXPECT_TRUE(Eval("H.GetType('ResManager') == nil").AsBool());  // the full name only

    State().DoString("got = nil; H.OnCallLuaFunc('a\\0bc', function(data) got = data end)");
    // The length 4 is given because a plain C string would end at the zero byte; the test needs
    // all of a, NUL, b and c to arrive.
    EXPECT_EQ(Eval("got").AsString(), std::string("a\0bc", 4));
    EXPECT_TRUE(logs.Contains("OnCallLuaFunc length:>>4"));
    State().DoString("H.OnCallLuaFunc('xy', nil)");
    EXPECT_TRUE(logs.Contains("OnCallLuaFunc length:>>2"));

    State().DoString("act = H.Action(count); act()");
    EXPECT_EQ(N(), 1);

    // Lua still holds its reference after the component is destroyed, so CheckIsNull has to look
    // past a value that is not nil.
    State().DoString("sound = H.GetSoundManager()");
    EXPECT_FALSE(Eval("H.CheckIsNull(sound)").AsBool());
    Host().DestroyImmediate(managers->GetComponent<FrameWork::SoundManager>().get());
    EXPECT_TRUE(Eval("H.CheckIsNull(sound)").AsBool());
    EXPECT_TRUE(Eval("H.CheckIsNull(nil)").AsBool());
}

TEST_F(LuaManagerHelperTest, TimersFireOnTheTweenClockOnceOrUntilKilled) {
    State().DoString("once = H.AddTimer(2, count, false)");
    // Seven frames stop one short of the two seconds; the eighth, below, fires the timer.
    Seconds(1.75);
    EXPECT_EQ(N(), 0);
    Seconds(0.25);
    EXPECT_EQ(N(), 1);
    Seconds(4);
    EXPECT_EQ(N(), 1);

    State().DoString("n = 0; loop = H.AddTimer(2, count, true)");
    Seconds(6);
    EXPECT_EQ(N(), 3);
    State().DoString("H.KillTween(loop, false)");
    Seconds(4);
    EXPECT_EQ(N(), 3);

    // Completing a timer runs its callback now; a missing one is ignored.
    State().DoString(
        "n = 0; later = H.AddTimer(10, count, false); H.KillTween(later, true); H.KillTween(nil, true)");
    EXPECT_EQ(N(), 1);
    Seconds(12);
    EXPECT_EQ(N(), 1);
}

TEST_F(LuaManagerHelperTest, ColourAndLocalMoveTweensActOnTheScriptsObject) {
    auto material = app->AddComponent<tween::MaterialColor>();
    material->color = glm::vec4(0, 0, 0, 1);
    // The target is a manager component; the helpers work on the object it sits on, which is why
    // the material and transform of app change.
    State().DoString(R"(
        target = H.GetResManager()
        H.MatDoColor(target, Color(1, 0, 0, 1), 1, count)
        H.DoLocalPosition(target, Vector3(4, 0, 0), 1, count)
    )");
    // Half of a one-second tween: red is halfway from 0 to 1, x halfway from 0 to 4.
    Seconds(0.5);
    EXPECT_FLOAT_EQ(material->color.r, 0.5f);
    EXPECT_FLOAT_EQ(app->transform().localPosition.x, 2.0f);
    Seconds(0.5);
    EXPECT_EQ(N(), 2);
    EXPECT_EQ(material->color, glm::vec4(1, 0, 0, 1));
    // An object's renderer comes first: its own material takes the colour.
    auto renderer = app->AddComponent<host::MeshRenderer>();
    renderer->SetSharedMaterial(
        std::make_shared<host::Material>(host::Shader::Find(host::Shader::FallbackName)));
    State().DoString("H.MatDoColor(target, Color(0, 0, 1, 1), 1, count)");
    Seconds(1);
    EXPECT_EQ(N(), 3);
    EXPECT_EQ(renderer->GetMaterial()->Color(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(material->color, glm::vec4(1, 0, 0, 1));
    // Without a material the colour tween refuses, as a script error.
    EXPECT_THROW(State().DoString("H.MatDoColor(H.GetLocalDataManager(), Color(1, 1, 1, 1), 1, nil)"),
                 luab::ScriptError);
}

}  // namespace
}  // namespace scripttest
