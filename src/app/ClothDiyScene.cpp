/*
 * Keeps the script calls in the synchronous hooks; the asynchronous ones run those and then wait a
 * frame, so both chains make the same calls.
 */
#include "app/ClothDiyScene.h"

namespace Lumara {

host::Routine ClothDiyScene::InitSceneAsy() {
    InitScene();
    co_await WaitOneFrame();
}

void ClothDiyScene::InitScene() {
    // Must come before the call, which looks the function up by name.
    Require("Game/ClothDiyScene");
    CallLuaFunction("ClothDiyScene.Init", {args});
}

host::Routine ClothDiyScene::CompleteAsy() {
    Complete();
    co_await WaitOneFrame();
}

void ClothDiyScene::Complete() {
    CallLuaFunction("ClothDiyScene.Complete", {args});
}

void ClothDiyScene::UnLoad() {
    BaseScene::UnLoad();
    CallLuaFunction("ClothDiyScene.UnLoad", {luab::Value(SceneName())});
}

}  // namespace Lumara
