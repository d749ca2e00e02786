/*
 * Carries a scene object's set-up, completion and unload to functions of its script table, each
 * reached through CallHook. Set-up requires the module while completion and unload do not, so
 * those two rely on set-up having run. The shape decides whether the asynchronous pair delegates
 * to the synchronous pair or makes the calls itself, with its own waits.
 */
#include "app/ScriptedScene.h"

#include <memory>
#include <utility>

#include "framework/WaitForCompleta.h"

namespace Lumara {

using Waiter = ScriptedSceneShape::Waiter;

// The base class is initialised first, so it reads the names before m_names takes them by move.
ScriptedScene::ScriptedScene(ScriptedSceneNames names, ScriptedSceneShape shape)
    : BaseScene(names.name, names.resScene, names.preLoadGoPath), m_names(std::move(names)), m_shape(shape) {}

host::Routine ScriptedScene::InitSceneAsy() {
    if (m_shape.synchronousHooks) {
        InitScene();
        co_await WaitOneFrame();
        co_return;
    }
    Require(m_names.module);
    if (m_shape.endOfFrameBeforeInit) co_await host::WaitEndOfFrame{};
    if (m_shape.waiter == Waiter::None) {
        CallHook("Init", {args});
        co_await WaitOneFrame();
        co_return;
    }
    auto waiter = std::make_shared<FrameWork::WaitForCompleta>();
    // The result matters in the Awaited case only; Passed waits one frame whether or not the
    // script has the function.
    const bool called = CallHook("Init", {args, luab::Value::Object(waiter)});
    if (m_shape.waiter == Waiter::Passed)
        co_await WaitOneFrame();
    else if (called)  // without the function nothing would ever complete the waiter
        co_await WaitForScript(waiter);
}

void ScriptedScene::InitScene() {
    if (!m_shape.synchronousHooks) return;
    Require(m_names.module);
    CallHook("Init", {args});
}

host::Routine ScriptedScene::CompleteAsy() {
    if (m_shape.synchronousHooks) {
        Complete();
        co_await WaitOneFrame();
        co_return;
    }
    if (m_shape.endOfFrameBeforeComplete) co_await host::WaitEndOfFrame{};
    CallHook("Complete", {args});
    co_await WaitOneFrame();
}

void ScriptedScene::Complete() {
    if (m_shape.synchronousHooks) CallHook("Complete", {args});
}

void ScriptedScene::UnLoad() {
    BaseScene::UnLoad();
    CallHook("UnLoad", {luab::Value(SceneName())});
}

bool ScriptedScene::CallHook(const std::string& hook, const std::vector<luab::Value>& callArgs) {
    return CallLuaFunction(m_names.table + "." + hook, callArgs);
}

}  // namespace Lumara
