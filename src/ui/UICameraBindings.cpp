/*
 * Makes the UI camera manager, the language settings and the widget services callable from Lua.
 * RegisterUICameraBindings opens the FrameWork module once and shares it between the cameras and
 * the languages, while the widget bindings get only the state.
 */
#include "ui/UICameraBindings.h"

#include "framework/BaseManager.h"
#include "platform/graphics/Camera.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"
#include "ui/LanguageConfig.h"
#include "ui/UICameraManager.h"
#include "widgets/WidgetsModule.h"

namespace FrameWork {

namespace {

using CameraPtr = UICameraManager::CameraPtr;
using Layers = std::optional<std::vector<std::string>>;

void BindCameras(luab::Module& fw) {
    using M = UICameraManager;
    fw.Class<M, BaseManager>("UICameraManager")
        .StaticProperty("Instance", &M::Instance, &M::SetInstance)
        .Method(
            "CreateUICamera",
            [](M& m, const std::string& name, int depth, const std::string& layer, bool clearBuffer,
               const Layers& culingLayers) {
                // The defaults cover the last two arguments. A script giving just a name, depth
                // and layer gets clearBuffer true and no culling list, so the camera clears to a
                // solid color and draws that one layer.
                return m.CreateUICamera(name, depth, layer, clearBuffer, culingLayers);
            },
            luab::WithDefaults(true, Layers{}))
        .Method("GetDefaultSivrelCamera", &M::GetDefaultSivrelCamera)
        .Method("SetDefaultUICamera", &M::SetDefaultUICamera)
        .Method("GetUICameras", &M::GetUICameras)
        .Method("GetUICameraNames", &M::GetUICameraNames)
        .Method("DestroyUICamera", &M::DestroyUICamera)
        .StaticMethod("SetClearFlagsSolidColor", &M::SetClearFlagsSolidColor)
        .StaticMethod("SetClearFlagsDepthOnly", &M::SetClearFlagsDepthOnly);
}

// The state is needed besides fw because the font class goes into the host module. GetFontStyle
// casts its enum to int, so scripts receive a plain number and need no enum registered for it. A
// font offers scripts only its name, which has a getter and no setter.
void BindLanguages(luab::State& state, luab::Module& fw) {
    using L = LanguageConfig;
    fw.StaticClass("LanguageConfig")
        .StaticMethod("AddLanguage", &L::AddLanguage)
        .StaticMethod("SetLanguageType", &L::SetLanguageType)
        .StaticMethod("SetFontPath", &L::SetFontPath)
        .StaticMethod("SetFontStyle", &L::SetFontStyle)
        .StaticMethod("GetFontStyle", [](int id) { return static_cast<int>(L::GetFontStyle(id)); })
        .StaticMethod("GetIDFromLanguageType", &L::GetIDFromLanguageType)
        .StaticMethod("GetFontByLanguage", &L::GetFontByLanguage)
        .StaticMethod("Clear", &L::Clear);
    // The language fonts reach the scripts as the host's fonts.
    luab::Module(state, "host")
        .Class<host::FontAsset>("Font")
        .Property("name", [](const host::FontAsset& font) { return font.Name(); });
}

}  // namespace

void RegisterUICameraBindings(luab::State& state) {
    luab::Module fw(state, "FrameWork");
    BindCameras(fw);
    BindLanguages(state, fw);
    // Registered along with the cameras because CreateUICamera attaches a component from the
    // widget library.
    Lumara::RegisterWidgetsBindings(state);
}

}  // namespace FrameWork
