#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace host {
class SceneObject;
}

namespace FrameWork {

// One Lua handler hooked into a toolkit event for a window: what the
// handler is called with, and how to take it off the event again. The
// toolkit's copy of the hook and the window's record share it, so the
// record can unhook it whatever the toolkit did with its lists since.
struct LuaEventCallback {
    luab::Ref func;
    luab::Ref target;
    std::weak_ptr<host::SceneObject> go;
    luab::Value param;
    int soundID = 0;
    // Names the registration in the report of a handler that raised.
    const char* operation = "";
    std::function<void()> detach;

    // Takes the hook off its event (once) and lets the function and the
    // target go.
    void Detach();

    // func(target, values...). A handler that raises is reported on the
    // log with its traceback and never stops the toolkit's pass; one whose
    // function or VM is gone is skipped with the bridge's warning.
    template <class... V>
    void Call(const V&... values) const;

private:
    struct Pusher;
    // The function on the stack, ready for its arguments; false when it
    // cannot be called.
    bool Begin(int count, Pusher& pusher, int& base) const;
    void Finish(Pusher& pusher, int base, int count) const;
};

// Pushes the values of one handler call onto the handler's stack.
struct LuaEventCallback::Pusher {
    struct lua_State* L;
    void Push(const luab::Value& value);
    void Push(const luab::Ref& ref);
    void Push(host::SceneObject* object);
    void Push(const glm::vec2& vector);
    void Push(const std::string& text);
    void Push(bool flag);
    void Push(double number);
    void Push(int number);
};

template <class... V>
void LuaEventCallback::Call(const V&... values) const {
    constexpr int count = static_cast<int>(sizeof...(V)) + 1;
    Pusher p{nullptr};
    int base = 0;
    if (!Begin(count, p, base)) return;
    p.Push(target);
    (p.Push(values), ...);
    Finish(p, base, count);
}

// The handlers of one object and event, by function.
using LuaCallbackMap = std::unordered_map<luab::Ref, std::shared_ptr<LuaEventCallback>>;

// What a window lets go of a record it forgets without unhooking it (its
// object went, or the window itself): the references, so a hook the toolkit
// still holds calls nothing.
void DropRecord(LuaCallbackMap& callbacks);
void DropRecord(luab::Ref& function);

}  // namespace FrameWork
