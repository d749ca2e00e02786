#pragma once
// A scene for the toolbox's second half: a 1080 x 1920 screen, the UI root
// with its camera manager (from UICameraFixture), the physics and animation
// names, the toolbox itself, and a script window manager "uiManager" that
// answers the UI root and records the blur requests.
#include <string>
#include <vector>

#include "UICameraFixture.h"
#include "platform/animation/AnimationBindings.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBindings.h"
#include "ui/UIBindings.h"
#include "ui/UIHelper.h"
#include "ui/WindowLua.h"

namespace uitest {

class UIHelperSceneFixture : public UICameraFixture {
protected:
    void SetUp() override {
        UICameraFixture::SetUp();
        host::Screen::SetResolution(1080, 1920, true);
        host::RegisterPhysicsBindings(*lua);
        host::RegisterAnimationBindings(*lua);
        FrameWork::RegisterUIBindings(*lua);
        lua->Start();
        FrameWork::WindowLua::UseState(lua.get());
        RunWith(R"(
            Root = A
            BlurCalls = {}
            uiManager = {
                GetUIRoot = function(...) RootArgs = select('#', ...); return Root end,
                BlurTextureToRenderTexture = function(...) BlurCalls[#BlurCalls + 1] = {n = select('#', ...), ...} end,
            })",
                {luab::Value::Object(rootObject)});
    }
    void TearDown() override {
        FrameWork::WindowLua::UseState(nullptr);
        UICameraFixture::TearDown();
    }
    // Runs `code` as a function of A, B, C, D bound to `args`; its results.
    std::vector<luab::Value> RunWith(const std::string& code, std::vector<luab::Value> args) {
        auto fn = lua->DoString("return function(A, B, C, D) " + code + " end").at(0).AsRef();
        return lua->Call(fn, args);
    }
    std::vector<luab::Value> Run(const std::string& code) { return lua->DoString(code); }
    template <class T>
    static luab::Value V(const std::shared_ptr<T>& p) {
        return luab::Value::Object(p);
    }
    // A camera object at the origin looking along +z.
    std::shared_ptr<host::Camera> MakeCamera(const std::string& name, const std::string& tag = {}) {
        auto object = driver.Host().CreateObject(name);
        if (!tag.empty()) object->SetTag(tag);
        return object->AddComponent<host::Camera>();
    }
    // A 1-unit box named `name` centred on the point `distance` along `ray`.
    host::ObjectPtr BoxOn(const std::string& name, const host::Ray& ray, float distance, int layer = 0) {
        auto object = driver.Host().CreateObject(name);
        object->SetLayer(layer);
        object->transform().SetPosition(ray.GetPoint(distance));
        object->AddComponent<host::BoxCollider>()->SetSize({1, 1, 1});
        return object;
    }
    void Point(glm::vec2 position) {
        driver.Host().Input().InjectPointerMove(position);
        driver.PumpFrames(1);
    }
};

}  // namespace uitest
