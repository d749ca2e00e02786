/*
 * Runs a scene object's life: preloading its template, the set-up and completion hooks, and the
 * unload. The asynchronous and synchronous chains share the same order of steps, and both end by
 * clearing memory. Derived scenes override the hooks and reach the scripts through Require,
 * CallLuaFunction and WaitForScript. The managers are looked up at each use; without a resource
 * manager a load only warns and goes on without the preload.
 */
#include "app/BaseScene.h"

#include "app/UtilApp.h"
#include "framework/WaitForCompleta.h"
#include "app/WaitForFrameCount.h"
#include "content/ResManager.h"
#include "framework/LMDebuger.h"
#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/lua/State.h"
#include "script/LuaManager.h"

namespace FrameWork {

BaseScene::BaseScene(std::string name, std::string resScene, std::string preLoadGoPath)
    : _SceneName(std::move(name)),
      _ResSceneName(std::move(resScene)),
      strPreLoadGamePath(std::move(preLoadGoPath)) {
    // After this the host scene name is empty only if the scene's own name is.
    if (_ResSceneName.empty()) _ResSceneName = _SceneName;
}

// Puts the instance at its parent's origin under the template's name; a null result leaves both
// chains running without a preload object.
host::ObjectPtr BaseScene::InstantiatePreload(const host::TemplateAsset& tmpl) {
    auto instance = host::Host::Current().Instantiate(tmpl);
    if (!instance) return nullptr;
    instance->transform().localPosition = glm::vec3(0.0f);
    instance->SetName(tmpl.Name());
    return instance;
}

host::Routine BaseScene::LoadOverAsy(InitOverCallback InitOver) {
    auto self = shared_from_this();  // the chain outlives any frame of the caller
    if (!strPreLoadGamePath.empty()) {
        if (auto* res = ResManager::Instance()) {
            auto wait = res->LoadAsy<host::TemplateAsset>(strPreLoadGamePath);
            // LoadObject is read only after the wait has ended. If it is null or not a template,
            // the cast gives null and the chain goes on without an instance.
            co_await std::shared_ptr<host::Waiter>(wait);
            if (auto tmpl = std::dynamic_pointer_cast<host::TemplateAsset>(wait->LoadObject)) {
                if (auto instance = InstantiatePreload(*tmpl)) {
                    instance->SetActive(true);
                    PreLoadHostObject = instance;
                }
            }
        } else {
            LMDebuger::LogWarning(
                "Failed to preload '" + strPreLoadGamePath + "': there is no resource manager.",
                LoggeTag::FRAMEWORK);
        }
    }
    // The preload instance already stands here, so a set-up hook can use PreLoadHostObject.
    // InitOver then runs a frame after the set-up has ended, and before the completion hook.
    co_await InitSceneAsy();
    co_await WaitForFrameCount::Frames(1);
    if (InitOver) InitOver();
    co_await CompleteAsy();
    UtilApp::ClearMemory();
}

void BaseScene::LoadOver(InitOverCallback InitOver) {
    // Holding the pointer is not enough: the host may have destroyed the object while this
    // reference was kept, and then a new instance is made.
    const bool hasInstance = PreLoadHostObject && !PreLoadHostObject->IsDestroyed();
    if (!strPreLoadGamePath.empty() && !hasInstance) {
        if (auto* res = ResManager::Instance()) {
            if (auto tmpl = res->Load<host::TemplateAsset>(strPreLoadGamePath))
                if (auto instance = InstantiatePreload(*tmpl)) PreLoadHostObject = instance;
        } else {
            LMDebuger::LogWarning(
                "Failed to preload '" + strPreLoadGamePath + "': there is no resource manager.",
                LoggeTag::FRAMEWORK);
        }
    }
    InitScene();
    if (InitOver) InitOver();
    Complete();
    UtilApp::ClearMemory();
}

host::Routine BaseScene::InitSceneAsy() {
    co_await host::WaitNextFrame{};
}

host::Routine BaseScene::CompleteAsy() {
    co_await host::WaitNextFrame{};
}

void BaseScene::UnLoad() {
    if (PreLoadHostObject && !PreLoadHostObject->IsDestroyed())
        host::Host::Current().Destroy(PreLoadHostObject.get());
    // Cleared so that a later LoadOver makes a new instance. The template is given back even when
    // no instance was ever made.
    PreLoadHostObject.reset();
    if (!strPreLoadGamePath.empty())
        if (auto* res = ResManager::Instance()) res->UnLoadAsset(strPreLoadGamePath);
}

void BaseScene::Require(const std::string& module) {
    auto* lua = LuaManager::Instance();
    if (!lua) throw std::logic_error("Failed to require '" + module + "': there is no Lua host.");
    lua->Require(module);
}

bool BaseScene::CallLuaFunction(const std::string& dottedName, const std::vector<luab::Value>& callArgs) {
    auto* lua = LuaManager::Instance();
    if (!lua) return false;
    luab::Ref function = lua->GetLuaFun(dottedName);
    if (!function.IsFunction()) return false;
    try {
        // The first result is read as a boolean by the scripts' convention;
        // nothing here depends on it.
        function.Call(callArgs);
    } catch (...) {
        // The function reference is released on both paths, and the rethrow hands the script error
        // on to the caller.
        function.Release();
        throw;
    }
    function.Release();
    return true;
}

namespace {

// Keeps waiting while the script has not completed the waiter and the VM it
// was handed to still runs.
class ScriptWait : public host::Waiter {
public:
    // Remembers which VM was running when the wait began; with none running the state stays null
    // and KeepWaiting ends the wait at its first check.
    explicit ScriptWait(std::shared_ptr<WaitForCompleta> waiter) : m_waiter(std::move(waiter)) {
        auto* lua = LuaManager::Instance();
        luab::State* state = lua ? lua->GetState() : nullptr;
        m_state = state;
        m_generation = state ? state->Generation() : 0;
    }
    bool KeepWaiting() override {
        if (m_waiter->Complete) return false;
        auto* lua = LuaManager::Instance();
        luab::State* now = lua ? lua->GetState() : nullptr;
        // The pointer alone cannot tell a VM from its successor in the same State object. A wait
        // begun at generation 3 ends once the generation reads 4, although the pointer still
        // matches.
        return now && now == m_state && now->IsOpen() && now->Generation() == m_generation;
    }

private:
    std::shared_ptr<WaitForCompleta> m_waiter;
    luab::State* m_state = nullptr;
    uint64_t m_generation = 0;
};

}  // namespace

host::Routine BaseScene::WaitForScript(std::shared_ptr<WaitForCompleta> waiter) {
    std::shared_ptr<host::Waiter> wait = std::make_shared<ScriptWait>(std::move(waiter));
    co_await wait;
}

host::Routine BaseScene::WaitOneFrame() {
    co_await WaitForFrameCount::Frames(1);
}

}  // namespace FrameWork
