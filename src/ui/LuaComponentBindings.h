#pragma once

namespace host {
class ComponentRegistry;
}
namespace luab {
class State;
}

namespace FrameWork {

// The small components' script names, in the global module: LuaComponent
// (its nine fields and LuaCall), AndroidOSVersionCode, DontDestory,
// GameRuntimeDebugHelper, GameraRenderTexture, ShowSkinnedMeshBones and
// TestUIOperation.
void RegisterLuaComponentBindings(luab::State& state);
// The same components as template component types, under the same names.
void RegisterLuaComponentTypes(host::ComponentRegistry& registry);

}  // namespace FrameWork
