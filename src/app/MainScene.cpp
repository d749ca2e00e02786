/*
 * Forwards set-up, completion and unloading to the Lua functions of MainScene; the coroutine forms
 * run the plain ones and then wait one frame.
 */
#include "app/MainScene.h"

namespace Lumara {

host::Routine MainScene::InitSceneAsy() {
    InitScene();
    co_await WaitOneFrame();
}

void MainScene::InitScene() {
    Require("Game/MainScene");
    CallLuaFunction("MainScene.Init", {args});
}

host::Routine MainScene::CompleteAsy() {
    Complete();
    co_await WaitOneFrame();
}

void MainScene::Complete() {
    CallLuaFunction("MainScene.Complete", {args});
}

void MainScene::UnLoad() {
    BaseScene::UnLoad();
    CallLuaFunction("MainScene.UnLoad", {luab::Value(SceneName())});
}

}  // namespace Lumara
