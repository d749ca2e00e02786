/*
 * Runs the tavern scene's set-up, completion and unload through its script table, loading the
 * module before the end-of-frame wait that precedes the Init call.
 */
#include "app/TavernScene.h"

namespace Lumara {

host::Routine TavernScene::InitSceneAsy() {
    Require("Game/Scene/TavernScene");
    co_await host::WaitEndOfFrame{};
    CallLuaFunction("TavernScene.Init", {args});
    co_await WaitOneFrame();
}

host::Routine TavernScene::CompleteAsy() {
    CallLuaFunction("TavernScene.Complete", {args});
    co_await WaitOneFrame();
}

void TavernScene::UnLoad() {
    BaseScene::UnLoad();
    CallLuaFunction("TavernScene.UnLoad", {luab::Value(SceneName())});
}

}  // namespace Lumara
