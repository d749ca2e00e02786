/*
 * Drives the scene through its script's Init, Complete and UnLoad functions, each of which may be
 * undefined without stopping the switch.
 */
#include "app/CatsWorkShopScene.h"

#include "app/WaitForCompleta.h"

namespace Lumara {

host::Routine CatsWorkShopScene::InitSceneAsy() {
    Require("Game/CatsWorkShopScene");
    auto waiter = std::make_shared<FrameWork::WaitForCompleta>();
    CallLuaFunction("CatsWorkShopScene.Init", {args, luab::Value::Object(waiter)});
    co_await WaitOneFrame();
}

host::Routine CatsWorkShopScene::CompleteAsy() {
    CallLuaFunction("CatsWorkShopScene.Complete", {args});
    co_await WaitOneFrame();
}

void CatsWorkShopScene::UnLoad() {
    BaseScene::UnLoad();
    // By now the base has dropped the preload instance and its template.
    CallLuaFunction("CatsWorkShopScene.UnLoad", {luab::Value(SceneName())});
}

}  // namespace Lumara
