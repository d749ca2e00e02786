#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/lua/StateLink.h"

struct lua_State;

namespace luab {

class State;
class Value;

// A reference to a Lua value (a function or a table, also a coroutine) kept in
// the registry of its state. Copies share one registry slot: it is released by
// Release() or when the last copy goes, and it is dead once its state closed.
// Two references are equal when they denote the same Lua value; a missing or
// released reference equals any other missing one.
class Ref {
public:
    enum class Kind { None, Function, Table, Thread, Other };

    Ref() = default;
    // References the value at `index` (nil or none gives a missing reference).
    static Ref FromStack(lua_State* L, int index);

    bool IsPresent() const;
    explicit operator bool() const { return IsPresent(); }
    void Release();

    Kind GetKind() const;
    bool IsFunction() const { return IsPresent() && GetKind() == Kind::Function; }
    bool IsTable() const { return IsPresent() && GetKind() == Kind::Table; }
    // The state the value lives in, or null once released or closed.
    State* GetState() const;
    lua_State* L() const;
    uint64_t Generation() const;

    // Pushes the value (nil when missing) onto `L`, which must belong to the
    // same VM; answers whether a value was pushed.
    bool Push(lua_State* L) const;
    // The start of a protected call of this function, in one step for hot
    // callers: answers its VM with `base` set to the stack top and the
    // state's traceback handler and the value pushed above it, room made for
    // `slots` more values; null, with nothing pushed, when the reference is
    // missing or its VM closed. Throws ScriptError when the stack cannot grow.
    lua_State* BeginCall(int slots, int& base) const;

    // Calls the function with converted arguments and answers all results.
    // A call through a reference of a closed VM is skipped and logged.
    // (Overloads rather than a default argument: Value is incomplete here.)
    std::vector<Value> Call() const;
    std::vector<Value> Call(const std::vector<Value>& args) const;
    // Looks `name` up on this instance with ordinary indexing (metatables
    // honoured) and calls it with the instance first. Answers nothing, without
    // a report, when the name does not resolve to a function.
    std::optional<std::vector<Value>> CallMethod(const std::string& name) const;
    std::optional<std::vector<Value>> CallMethod(const std::string& name,
                                                 const std::vector<Value>& args) const;

    bool operator==(const Ref& other) const;
    bool operator!=(const Ref& other) const { return !(*this == other); }
    size_t Hash() const;

private:
    struct Slot;
    std::shared_ptr<Slot> m_slot;
};

}  // namespace luab

template <>
struct std::hash<luab::Ref> {
    size_t operator()(const luab::Ref& ref) const noexcept { return ref.Hash(); }
};
