/*
 * Publishes C++ types to the Lua host by describing them to luab: tweens in the module "tween",
 * the static helper and the asset loaders in "FrameWork". Each entry ties a script-visible name to
 * a member or a small lambda, so a script's call ends in C++ code. One entry point runs the three
 * registration steps on the state it is given. The names are plain text that scripts depend on, so
 * renaming a C++ member does not rename what scripts see.
 */
#include "script/ScriptBindings.h"

#include <memory>
#include <optional>
#include <string>

#include "content/LocalDataManager.h"
#include "content/ResManager.h"
#include "content/WaitForLoad.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"
#include "script/LuaManagerHelper.h"
#include "script/ResLoader.h"

namespace FrameWork {

namespace {

void RegisterTweens(luab::State& state) {
    luab::Module tweens(state, "tween");
    // The flag of Kill is optional for scripts: leaving it out means complete = false.
    tweens.Class<tween::Tween>("Tween")
        .Method(
            "Kill", [](tween::Tween& self, bool complete) { self.Kill(complete); }, luab::WithDefaults(false))
        .Method("Complete", &tween::Tween::Complete)
        .Method("IsActive", &tween::Tween::IsActive)
        .Method("IsComplete", &tween::Tween::IsComplete)
        .Method("CompletedLoops", &tween::Tween::CompletedLoops)
        .Method("Duration", &tween::Tween::Duration);
    // Names Tween as the base, so the methods bound above are not listed again.
    tweens.Class<tween::Sequence, tween::Tween>("Sequence");
}

void RegisterHelper(luab::State& state) {
    using H = LuaManagerHelper;
    luab::Module(state, "FrameWork")
        .StaticClass("LuaManagerHelper")
        .StaticMethod("GetType", &H::GetType)
        .StaticMethod("Action", &H::Action)
        .StaticMethod("GetResManager", &H::GetResManager)
        .StaticMethod("GetLocalDataManager", &H::GetLocalDataManager)
        .StaticMethod("AddTimer", &H::AddTimer)
        .StaticMethod("KillTween", &H::KillTween)
        .StaticMethod("MatDoColor", &H::MatDoColor)
        .StaticMethod("DoLocalPosition", &H::DoLocalPosition)
        .StaticMethod("OnCallLuaFunc", &H::OnCallLuaFunc)
        .StaticMethod("CheckIsNull", &H::CheckIsNull);
}

void RegisterLoaders(luab::State& state) {
    using L = ResLoader;
    // Load and LoadAsy are overloaded, so a bare member pointer would be ambiguous and each
    // signature is picked explicitly. LoadAsy is registered twice under one name: path and type
    // alone give a WaitForLoad, while a further function selects the callback form, whose last
    // argument, the target, may be left out.
    luab::Module(state, "FrameWork")
        .Class<ResLoader>("ResLoader")
        .StaticProperty("UNKNOWSTR", [] { return std::string(L::UNKNOWSTR); })
        .StaticMethod("GetResLoader", &L::GetResLoader)
        .StaticMethod("GetResLoaderReference", &L::GetResLoaderReference)
        .StaticMethod("Return", &L::Return)
        .Property("name", &L::name)
        .Method("ReturnPool", &L::ReturnPool)
        .Method("Clear", &L::Clear)
        .Method("GetObject", &L::GetObject)
        .Method("Push", &L::Push)
        .Method(
            "Load",
            luab::Overload<std::shared_ptr<host::Asset>(const std::optional<std::string>&, host::AssetKind),
                           L>(&L::Load))
        .Method("LoadAsy",
                luab::Overload<void(const std::string&, host::AssetKind, luab::Ref, luab::Ref)>(&L::LoadAsy),
                luab::WithDefaults(luab::Ref()))
        .Method("LoadAsy", luab::Overload<std::shared_ptr<WaitForLoad>(const std::string&, host::AssetKind)>(
                               &L::LoadAsy))
        .Method("UnLoad", &L::UnLoad)
        .Method("CheckAssetExist", &L::CheckAssetExist);
}

}  // namespace

void RegisterScriptBindings(luab::State& state) {
    RegisterTweens(state);
    RegisterHelper(state);
    RegisterLoaders(state);
}

}  // namespace FrameWork
