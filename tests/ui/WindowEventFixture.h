#pragma once
// A window whose widgets scripts hook handlers to through its UIBase: a
// button the UI camera sees at the screen centre, a slider, a text input, a
// pop-up list and a plain object without a rectangle. Handlers made by
// Handler(tag) log "tag" and their arguments (tables by their name, objects
// by their name, vectors as (x,y)); ClickHandler adds the sound effects
// requested so far.
#include <string>

#include "WindowFixture.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UIWidget.h"
#include "sound/SoundManager.h"

namespace uitest {

inline constexpr const char* kHandlers = R"(
T = {name = 'T'}
function Describe(v)
    if v == nil then return 'nil' end
    if type(v) == 'table' then
        if v.name == nil and v.x ~= nil then return '(' .. v.x .. ',' .. v.y .. ')' end
        return tostring(v.name)
    end
    if type(v) == 'userdata' then
        local ok, name = pcall(function() return v.name end)
        return ok and tostring(name) or 'userdata'
    end
    return tostring(v)
end
local function Line(tag, ...)
    local parts = {tag}
    for i = 1, select('#', ...) do parts[#parts + 1] = Describe((select(i, ...))) end
    return table.concat(parts, ' ')
end
function Handler(tag) return function(...) Rec(Line(tag, ...)) end end
function ClickHandler(tag) return function(...) Rec(Line(tag, ...) .. ' sounds:' .. Probe.Sounds()) end end
function Raiser(tag) return function() Rec(tag); error('handler ' .. tag .. ' failed') end end
function ErrorOf(code)
    local ok, e = pcall(loadstring(code))
    return ok and '' or tostring(e)
end
)";

class WindowEventFixture : public WindowFixture {
public:
    // The events of a table of cases are fired from outside the fixture.
    using WindowFixture::driver;
    static constexpr int kSivrel = 8;

    void SetUp() override {
        WindowFixture::SetUp();
        auto& host = driver.Host();
        host.Input().SetMousePresent(true);
        sound = host.CreateObject("App")->AddComponent<FrameWork::SoundManager>();
        FrameWork::SoundManager::SetInstance(sound.get());
        Camera();
        window = Instantiate(nlohmann::json{{"name", "Win"}, {"components", {{{"type", "UIPanelBase"}}}}});
        auto* root = window->Object();
        button = host.CreateObject("Btn", root);
        button->SetLayer(kSivrel);
        auto widget = button->AddComponent<uikit::UIWidget>();
        widget->SetDimensions(100, 100);
        button->AddComponent<host::BoxCollider>()->SetSize({100, 100, 0});
        slider = host.CreateObject("Slider", root)->AddComponent<uikit::UISlider>();
        input = host.CreateObject("Input", root)->AddComponent<uikit::UIInput>();
        popup = host.CreateObject("Popup", root)->AddComponent<uikit::UIPopupList>();
        popup->items = {"One", "Two"};
        popup->SetValue("One");
        plain = host.CreateObject("Plain", root);
        window->Show();
        luab::Module(*state).StaticClass("Probe").StaticMethod("Sounds", [this] {
            std::string out;
            for (const auto& r : driver.Host().Records().OfKind("sound")) out += r.detail + ";";
            return out;
        });
        state->DoString(kHandlers);
        Publish("W", window->ScriptValue());
        Publish("Btn", luab::Value::Object(button));
        Publish("Slider", luab::Value::Object(slider));
        Publish("Input", luab::Value::Object(input));
        Publish("Popup", luab::Value::Object(popup));
        Publish("Plain", luab::Value::Object(plain));
        driver.PumpFrames(1);
        TakeLog();
    }
    void TearDown() override {
        FrameWork::SoundManager::SetInstance(nullptr);
        WindowFixture::TearDown();
    }

    // A UI camera over the plane z = 0, one unit a pixel, the screen
    // centre at the origin.
    void Camera() {
        auto object = driver.Host().CreateObject("UICamera");
        object->transform().SetPosition({0, 0, -100});
        auto camera = object->AddComponent<host::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = static_cast<float>(driver.Host().App().screenHeight) / 2;
        camera->nearClipPlane = 1;
        camera->farClipPlane = 200;
        camera->cullingMask = 1 << kSivrel;
        object->AddComponent<uikit::UIEventCamera>()->eventReceiverMask = 1 << kSivrel;
    }
    glm::vec2 Centre() {
        return {static_cast<float>(driver.Host().App().screenWidth) / 2,
                static_cast<float>(driver.Host().App().screenHeight) / 2};
    }
    void Tap() { driver.Tap(Centre()); }
    void Run(const std::string& code) { state->DoString(code); }
    void Publish(const std::string& name, const luab::Value& value) {
        state->DoString("return function(v) " + name + " = v end").at(0).AsRef().Call({value});
    }
    // The error `code` raises, empty when it runs through.
    std::string ErrorOf(const std::string& code) {
        return state->GetFunction("ErrorOf").Call({luab::Value(code)}).at(0).AsString();
    }
    int LiveRefs() const { return state->LiveRefCount(); }

    std::shared_ptr<FrameWork::SoundManager> sound;
    std::shared_ptr<FrameWork::UIPanelBase> window;
    host::ObjectPtr button;
    std::shared_ptr<uikit::UISlider> slider;
    std::shared_ptr<uikit::UIInput> input;
    std::shared_ptr<uikit::UIPopupList> popup;
    host::ObjectPtr plain;
};

}  // namespace uitest
