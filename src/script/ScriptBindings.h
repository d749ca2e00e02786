#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers the script-visible types of the Lua host: "FrameWork.LuaManagerHelper",
// the per-owner loaders "FrameWork.ResLoader", and the tweens the helper
// hands out ("tween.Tween", "tween.Sequence").
void RegisterScriptBindings(luab::State& state);

}  // namespace FrameWork
