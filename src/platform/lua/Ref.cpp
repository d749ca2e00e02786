/*
 * Keeps Lua values alive from native code through shared registry slots. FromStack fills a slot,
 * copies of the Ref share it, and every use first checks through the state link that the slot is
 * still held and the VM still open. Calls are handed on to the State that owns the value; a
 * reference that is missing or dead answers with empty results instead.
 */
#include "platform/lua/Ref.h"

#include <lua.hpp>

#include <utility>

#include "platform/lua/Log.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"

namespace luab {

struct Ref::Slot {
    std::shared_ptr<StateLink> link;
    int ref = LUA_NOREF;
    Kind kind = Kind::None;
    const void* pointer = nullptr;

    bool Held() const { return ref != LUA_NOREF && link && link->Alive(); }
    // Safe on any thread: the link queues a release made off the VM's thread.
    void Release() {
        // The index is swapped out before it is handed on, so a second Release, or the destructor
        // after a manual one, cannot give back the same registry index twice.
        const int held = std::exchange(ref, LUA_NOREF);
        if (link) link->ReleaseSlot(held);
    }
    ~Slot() { Release(); }
};

Ref Ref::FromStack(lua_State* L, int index) {
    Ref out;
    const int type = lua_type(L, index);
    if (type == LUA_TNIL || type == LUA_TNONE) return out;
    State* state = State::From(L);
    if (!state) return out;
    auto slot = std::make_shared<Slot>();
    slot->link = state->Link();
    slot->kind = type == LUA_TFUNCTION ? Kind::Function
                 : type == LUA_TTABLE  ? Kind::Table
                 : type == LUA_TTHREAD ? Kind::Thread
                                       : Kind::Other;
    slot->pointer = lua_topointer(L, index);
    // luaL_ref pops what it stores, so it gets a copy and the caller's stack stays as it was.
    lua_pushvalue(L, index);
    slot->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    ++slot->link->liveRefs;
    out.m_slot = std::move(slot);
    return out;
}

bool Ref::IsPresent() const {
    return m_slot && m_slot->Held();
}

void Ref::Release() {
    if (m_slot) m_slot->Release();
}

Ref::Kind Ref::GetKind() const {
    return IsPresent() ? m_slot->kind : Kind::None;
}

State* Ref::GetState() const {
    return IsPresent() ? m_slot->link->owner : nullptr;
}

lua_State* Ref::L() const {
    return IsPresent() ? m_slot->link->L : nullptr;
}

uint64_t Ref::Generation() const {
    // Reads the link without asking whether the slot is held, so the number survives a Release; 0
    // means there never was a slot.
    return m_slot && m_slot->link ? m_slot->link->generation : 0;
}

bool Ref::Push(lua_State* L) const {
    if (!IsPresent()) {
        lua_pushnil(L);
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
    return true;
}

lua_State* Ref::BeginCall(int slots, int& base) const {
    if (!IsPresent()) return nullptr;
    lua_State* L = m_slot->link->L;
    base = lua_gettop(L);
    // The two extra slots are for the traceback handler and the function. With 3 values on the
    // stack, base is 3, the handler lands at 4 and the function at 5. The check precedes both
    // pushes, so a throw leaves the stack unchanged.
    if (!lua_checkstack(L, slots + 2)) throw ScriptError("Lua stack overflow", {});
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->link->traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
    return L;
}

std::vector<Value> Ref::Call() const {
    return Call(std::vector<Value>());
}

std::optional<std::vector<Value>> Ref::CallMethod(const std::string& name) const {
    return CallMethod(name, std::vector<Value>());
}

std::vector<Value> Ref::Call(const std::vector<Value>& args) const {
    State* state = GetState();
    if (!state) {
        Log().warn("Failed to call a Lua function: its reference is {}.",
                   m_slot && m_slot->link && !m_slot->link->Alive() ? "from a closed VM" : "missing");
        return {};
    }
    return state->Call(*this, args);
}

std::optional<std::vector<Value>> Ref::CallMethod(const std::string& name,
                                                  const std::vector<Value>& args) const {
    State* state = GetState();
    if (!state) {
        if (m_slot && m_slot->link && !m_slot->link->Alive())
            Log().warn("Failed to call '{}': the instance belongs to a closed VM.", name);
        return std::nullopt;
    }
    return state->CallMethod(*this, name, args);
}

bool Ref::operator==(const Ref& other) const {
    const bool mine = IsPresent();
    const bool theirs = other.IsPresent();
    if (!mine || !theirs) return mine == theirs;
    if (m_slot == other.m_slot) return true;
    if (m_slot->link != other.m_slot->link) return false;
    // Values such as numbers have no pointer. Two references to the number 5 both hold null here
    // and go on to the raw comparison, while a number against a table already differs.
    if (m_slot->pointer || other.m_slot->pointer) return m_slot->pointer == other.m_slot->pointer;
    lua_State* L = m_slot->link->L;
    Push(L);
    other.Push(L);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

size_t Ref::Hash() const {
    // Agrees with operator==: equal references share pointer and generation, and missing ones give
    // 0. The hash drops to 0 on release or VM close, so a map key has to be erased while it is
    // still held.
    if (!IsPresent()) return 0;
    return std::hash<const void*>()(m_slot->pointer) ^
           static_cast<size_t>(m_slot->link->generation * 0x9e3779b97f4a7c15ULL);
}

}  // namespace luab
