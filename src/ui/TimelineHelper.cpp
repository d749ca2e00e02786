/*
 * Drives the timeline player found on a scene object and keeps the Lua functions to run when it
 * stops. The operations reach the player through PlayerOf, so a null or destroyed object, or one
 * with no live player, turns them into no-ops or a 0.0 result. Stop handlers are recorded in one
 * static map, from object handle to function to handler id, and that id is what later detaches
 * them from the player.
 */
#include "ui/TimelineHelper.h"

#include <stdexcept>

#include "platform/animation/TimelinePlayer.h"
#include "platform/host/SceneObject.h"
#include "ui/LuaEventCallback.h"

namespace FrameWork {

namespace {

std::shared_ptr<host::TimelinePlayer> PlayerOf(host::SceneObject* go) {
    if (!go || go->IsDestroyed()) return nullptr;
    auto player = go->GetComponent<host::TimelinePlayer>();
    return player && !player->IsDestroyed() ? player : nullptr;
}

}  // namespace

TimelineHelper::Outer& TimelineHelper::mOnStopLuaFuncMap() {
    // Built on the first call, so it does not depend on the order in which other statics are
    // initialised.
    static Outer map;
    return map;
}

void TimelineHelper::Play(host::SceneObject* go) {
    if (auto player = PlayerOf(go)) player->Play();
}

void TimelineHelper::Stop(host::SceneObject* go) {
    if (auto player = PlayerOf(go)) player->Stop();
}

void TimelineHelper::SetBind(host::SceneObject* timelineObj, const std::string& key,
                             const std::shared_ptr<host::SceneObject>& obj) {
    auto player = PlayerOf(timelineObj);
    if (!player) return;
    // A key that matches no output leaves the existing bindings as they are.
    for (const auto& output : player->Outputs())
        if (output.streamName == key) {
            player->SetGenericBinding(output.sourceKey, obj);
            return;
        }
}

double TimelineHelper::GetTimelineTime(host::SceneObject* directorGo) {
    auto player = PlayerOf(directorGo);
    // The player's duration, not its current position.
    return player ? player->Duration() : 0.0;
}

void TimelineHelper::AddLuaCallbackOnStop(host::SceneObject* go, const luab::Ref& luaFunc,
                                          const luab::Ref& luaTable) {
    auto player = PlayerOf(go);
    if (!player) return;
    Inner& inner = mOnStopLuaFuncMap()[go->weak_from_this()];
    // Checked before anything is attached: a handler attached and then
    // refused would call Lua on every stop and could never be removed.
    if (inner.contains(luaFunc))
        throw std::runtime_error(
            std::string("TimelineHelper.AddLuaCallbackOnStop: the function is already registered for '") +
            go->Name() + "'.");
    auto callback = std::make_shared<LuaEventCallback>();
    callback->func = luaFunc;
    callback->target = luaTable;
    // Held weakly: the map outlives scene objects, and a strong pointer here would keep this one
    // alive with it.
    callback->go = go->weak_from_this();
    callback->operation = "AddLuaCallbackOnStop";
    // The player's handler and the map entry share one callback object.
    const int id = player->AddStoppedHandler([callback](host::TimelinePlayer&) { callback->Call(); });
    inner.emplace(luaFunc, StopHandler{id, std::move(callback)});
}

void TimelineHelper::RemoveLuaCallbackOnStop(host::SceneObject* go, const luab::Ref& luaFunc) {
    auto player = PlayerOf(go);
    if (!player) return;
    auto outer = mOnStopLuaFuncMap().find(go->weak_from_this());
    if (outer == mOnStopLuaFuncMap().end()) return;
    auto entry = outer->second.find(luaFunc);
    if (entry == outer->second.end()) return;
    // Detach before erasing, because the id is stored in the entry.
    player->RemoveStoppedHandler(entry->second.id);
    // The player let go of its copy; this drops the last reference.
    outer->second.erase(entry);
}

size_t TimelineHelper::CallbackCount(host::SceneObject* go) {
    if (!go) return 0;
    auto outer = mOnStopLuaFuncMap().find(go->weak_from_this());
    return outer == mOnStopLuaFuncMap().end() ? 0 : outer->second.size();
}

}  // namespace FrameWork
