/*
 * Runs the script's Init and Complete at the end of a frame, each followed by one more frame
 * before the chain goes on.
 */
#include "app/FaceDiyScene.h"

namespace Lumara {

host::Routine FaceDiyScene::InitSceneAsy() {
    // Runs before the wait, so a failing require raises before the preload's first frame end.
    Require("Game/FaceDiyScene");
    co_await host::WaitEndOfFrame{};
    CallLuaFunction("FaceDiyScene.Init", {args});
    co_await WaitOneFrame();
}

host::Routine FaceDiyScene::CompleteAsy() {
    co_await host::WaitEndOfFrame{};
    CallLuaFunction("FaceDiyScene.Complete", {args});
    co_await WaitOneFrame();
}

void FaceDiyScene::UnLoad() {
    BaseScene::UnLoad();
    CallLuaFunction("FaceDiyScene.UnLoad", {luab::Value(SceneName())});
}

}  // namespace Lumara
