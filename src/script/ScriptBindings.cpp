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
    tweens.Class<tween::Tween>("Tween")
        .Method(
            "Kill", [](tween::Tween& self, bool complete) { self.Kill(complete); }, luab::WithDefaults(false))
        .Method("Complete", &tween::Tween::Complete)
        .Method("IsActive", &tween::Tween::IsActive)
        .Method("IsComplete", &tween::Tween::IsComplete)
        .Method("CompletedLoops", &tween::Tween::CompletedLoops)
        .Method("Duration", &tween::Tween::Duration);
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
    using Loader = std::shared_ptr<ResLoader>;
    luab::Module(state, "FrameWork")
        .Class<ResLoader>("ResLoader")
        .StaticProperty("UNKNOWSTR", [] { return std::string(L::UNKNOWSTR); })
        .StaticMethod("GetResLoader", [](std::optional<std::string> name) { return L::GetResLoader(name); })
        .StaticMethod("GetResLoaderReference",
                      [](const std::string& name) { return L::GetResLoaderReference(name); })
        .StaticMethod("Return", [](Loader loader) { L::Return(loader); })
        .Property("name", &L::name)
        .Method("ReturnPool", &L::ReturnPool)
        .Method("Clear", &L::Clear)
        .Method("GetObject", [](const L& self, const std::string& path) { return self.GetObject(path); })
        .Method("Push", [](L& self, const std::string& path,
                           std::shared_ptr<host::Asset> asset) { self.Push(path, std::move(asset)); })
        .Method("Load", [](L& self, std::optional<std::string> path,
                           host::AssetKind type) { return self.Load(path, type); })
        .Method(
            "LoadAsy",
            [](L& self, const std::string& path, host::AssetKind type, luab::Ref fun, luab::Ref target) {
                self.LoadAsy(path, type, std::move(fun), std::move(target));
            },
            luab::WithDefaults(luab::Ref()))
        .Method("LoadAsy", [](L& self, const std::string& path,
                              host::AssetKind type) { return self.LoadAsy(path, type); })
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
