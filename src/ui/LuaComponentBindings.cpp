/*
 * Publishes the small components twice, to Lua as classes and to the host's registry as component
 * types. RegisterLuaComponentBindings wraps the state in one module and passes it through four
 * binders, each adding its own classes. RegisterLuaComponentTypes works on the registry alone and
 * needs no Lua state. The two share no data, only names, and these are separate string literals
 * that have to be kept the same by hand.
 */
#include "ui/LuaComponentBindings.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Transform.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"
#include "ui/AndroidOSVersionCode.h"
#include "ui/DontDestory.h"
#include "ui/GameRuntimeDebugHelper.h"
#include "ui/GameraRenderTexture.h"
#include "ui/LuaComponent.h"
#include "ui/ShowSkinnedMeshBones.h"
#include "ui/TestUIOperation.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/uikit/UIRoot.h"

namespace FrameWork {

namespace {

// The fields are bound as member pointers, so a script assigns its functions to the very Refs that
// LuaComponent hands to Notify. Notify skips a Ref of generation 0, so a script need only fill in
// the notices it wants.
void BindLuaComponent(luab::Module& global) {
    using L = LuaComponent;
    global.Class<L, host::Component>("LuaComponent")
        .Property("target", &L::target)
        .Property("AwakeFun", &L::AwakeFun)
        .Property("StartFun", &L::StartFun)
        .Property("UpdateFun", &L::UpdateFun)
        .Property("OnEnableFun", &L::OnEnableFun)
        .Property("OnDisableFun", &L::OnDisableFun)
        .Property("OnDestroyFun", &L::OnDestroyFun)
        .Property("LateUpdateFun", &L::LateUpdateFun)
        .Property("onWillRenderFun", &L::onWillRenderFun)
        .StaticMethod("LuaCall", [](luab::Ref target, luab::Ref func) { L::LuaCall(target, func); });
}

void BindVersionCodes(luab::Module& global) {
    using V = AndroidOSVersionCode;
    auto codes = global.StaticClass("AndroidOSVersionCode");
    // Script name and constant stand side by side; a new code needs a row here before scripts can
    // see it.
    const std::pair<const char*, int32_t> table[] = {
        {"BASE", V::BASE},
        {"BASE_1_1", V::BASE_1_1},
        {"CUPCAKE", V::CUPCAKE},
        {"DONUT", V::DONUT},
        {"ECLAIR", V::ECLAIR},
        {"ECLAIR_0_1", V::ECLAIR_0_1},
        {"ECLAIR_MR1", V::ECLAIR_MR1},
        {"FROYO", V::FROYO},
        {"GINGERBREAD", V::GINGERBREAD},
        {"GINGERBREAD_MR1", V::GINGERBREAD_MR1},
        {"HONEYCOMB", V::HONEYCOMB},
        {"HONEYCOMB_MR1", V::HONEYCOMB_MR1},
        {"HONEYCOMB_MR2", V::HONEYCOMB_MR2},
        {"ICE_CREAM_SANDWICH", V::ICE_CREAM_SANDWICH},
        {"ICE_CREAM_SANDWICH_MR1", V::ICE_CREAM_SANDWICH_MR1},
        {"JELLY_BEAN", V::JELLY_BEAN},
        {"JELLY_BEAN_MR1", V::JELLY_BEAN_MR1},
        {"JELLY_BEAN_MR2", V::JELLY_BEAN_MR2},
        {"KITKAT", V::KITKAT},
        {"KITKAT_WATCH", V::KITKAT_WATCH},
        {"LOLLIPOP", V::LOLLIPOP},
        {"LOLLIPOP_MR1", V::LOLLIPOP_MR1},
        {"M", V::M},
        {"N", V::N},
        {"N_MR1", V::N_MR1},
        {"O", V::O},
        {"O_MR1", V::O_MR1},
        {"P", V::P},
        {"Q", V::Q},
        {"R", V::R},
        {"CUR_DEVELOPMENT", V::CUR_DEVELOPMENT},
    };
    // The getter is called long after this loop and the local table are gone, so it holds the
    // number by value. The init capture is needed as well because C++17 does not let a lambda
    // capture a structured binding by its plain name.
    for (const auto& [name, code] : table) codes.StaticProperty(name, [code = code] { return code; });
}

void BindMarkers(luab::Module& global) {
    using TransformList = std::vector<std::shared_ptr<host::Transform>>;
    global.Class<DontDestory, host::Component>("DontDestory");
    global.Class<GameRuntimeDebugHelper, host::Component>("GameRuntimeDebugHelper");
    global.Class<GameraRenderTexture, host::Component>("GameraRenderTexture");
    // Both list getters return a copy of the vector, so editing the result does not alter the
    // component; a whole list has to be assigned back. OnEnable clears and refills both lists, so
    // an assigned list lasts until the next enable at most.
    global.Class<ShowSkinnedMeshBones, host::Component>("ShowSkinnedMeshBones")
        .Property(
            "ChildTransform", [](const ShowSkinnedMeshBones& s) { return s.ChildTransform; },
            [](ShowSkinnedMeshBones& s, TransformList list) { s.ChildTransform = std::move(list); })
        .Property(
            "bones", [](const ShowSkinnedMeshBones& s) { return s.bones; },
            [](ShowSkinnedMeshBones& s, TransformList list) { s.bones = std::move(list); });
}

// TestUIOperation reads the size and scale limits on each wheel step, so changes to them take
// effect at once. Its OnStart overwrites meshFilter, material and the bounds from curObj where it
// finds them, so values set earlier for those may be lost.
void BindLoupe(luab::Module& global) {
    using T = TestUIOperation;
    global.Class<T, host::Component>("TestUIOperation")
        .Property("curObj", &T::curObj)
        .Property("uiRoot", &T::uiRoot)
        .Property("meshFilter", &T::meshFilter)
        .Property("material", &T::material)
        .Property("boundMax", &T::boundMax)
        .Property("boundMin", &T::boundMin)
        .Property("maxSize", &T::maxSize)
        .Property("minSize", &T::minSize)
        .Property("maxScale", &T::maxScale)
        .Property("minScale", &T::minScale)
        .Property("clickPoint", &T::clickPoint)
        .Property("rotate", &T::rotate);
}

}  // namespace

void RegisterLuaComponentBindings(luab::State& state) {
    luab::Module global(state);
    BindLuaComponent(global);
    BindVersionCodes(global);
    BindMarkers(global);
    BindLoupe(global);
}

// AndroidOSVersionCode has no entry because it is bound as a static class, not as a component.
// RefData looks components up by type name, so a renamed entry is no longer found by references
// that use the old name.
void RegisterLuaComponentTypes(host::ComponentRegistry& registry) {
    registry.Register<LuaComponent>("LuaComponent");
    registry.Register<DontDestory>("DontDestory");
    registry.Register<GameRuntimeDebugHelper>("GameRuntimeDebugHelper");
    registry.Register<GameraRenderTexture>("GameraRenderTexture");
    registry.Register<ShowSkinnedMeshBones>("ShowSkinnedMeshBones");
    registry.Register<TestUIOperation>("TestUIOperation");
}

}  // namespace FrameWork
