/*
 * Holds the asynchronous set-up open until the script reports completion, so InitOver and the
 * completion hook follow the script's own loading.
 */
#include "app/DiyScene.h"

#include "app/WaitForCompleta.h"

namespace Lumara {

host::Routine DiyScene::InitSceneAsy() {
    Require("Game/DiyScene");
    auto waiter = std::make_shared<FrameWork::WaitForCompleta>();
    // Without the function nothing would ever complete the waiter.
    if (CallLuaFunction("DiyScene.Init", {args, luab::Value::Object(waiter)})) co_await WaitForScript(waiter);
}

host::Routine DiyScene::CompleteAsy() {
    CallLuaFunction("DiyScene.Complete", {args});
    co_await WaitOneFrame();
}

void DiyScene::UnLoad() {
    BaseScene::UnLoad();
    // The name passed is the object's own, so a derived scene reports itself.
    CallLuaFunction("DiyScene.UnLoad", {luab::Value(SceneName())});
}

}  // namespace Lumara
