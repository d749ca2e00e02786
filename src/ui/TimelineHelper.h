#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/lua/Ref.h"

namespace host {
class SceneObject;
}

namespace FrameWork {

struct LuaEventCallback;

// The scripts' helpers over an object's timeline player. Static: an
// instance a script makes carries nothing.
class TimelineHelper {
public:
    static void Play(host::SceneObject* go);
    static void Stop(host::SceneObject* go);
    // Binds `obj` to the source of the first output whose stream name is `key`.
    static void SetBind(host::SceneObject* timelineObj, const std::string& key,
                        const std::shared_ptr<host::SceneObject>& obj);
    static double GetTimelineTime(host::SceneObject* directorGo);
    // luaFunc(luaTable) on every stop of the object's player. Registering a
    // function twice for one object throws std::runtime_error naming it,
    // with nothing attached.
    static void AddLuaCallbackOnStop(host::SceneObject* go, const luab::Ref& luaFunc,
                                     const luab::Ref& luaTable);
    static void RemoveLuaCallbackOnStop(host::SceneObject* go, const luab::Ref& luaFunc);

    // The handlers registered for the object (for the tests' checks).
    static size_t CallbackCount(host::SceneObject* go);

private:
    struct StopHandler {
        int id = 0;
        std::shared_ptr<LuaEventCallback> callback;
    };
    using Inner = std::unordered_map<luab::Ref, StopHandler>;
    // Keyed by the object's handle, so an object made later at a freed
    // object's address never meets the old entries. Lives for the process;
    // only RemoveLuaCallbackOnStop takes entries out.
    using Outer = std::map<std::weak_ptr<host::SceneObject>, Inner, std::owner_less<>>;
    static Outer& mOnStopLuaFuncMap();
};

}  // namespace FrameWork
