/*
 * Maps dotted module paths to nested global tables and places classes, functions and enums in
 * them. PushTable finds or creates the table and leaves it on the Lua stack, so every call needs a
 * matching pop. Functions are first added to a class record in the registry and then copied into
 * the module table.
 */
#include "platform/lua/Module.h"

#include <lua.hpp>

namespace luab {

Module::Module(State& state, std::string path) : m_state(state), m_path(std::move(path)) {
    // Pushing and popping at once creates the path's tables even if nothing is registered.
    PushTable();
    PopTable();
}

Module Module::Sub(const std::string& name) const {
    return Module(m_state, FullName(name));
}

void Module::PushTable() const {
    lua_State* L = m_state.L();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    size_t start = 0;
    // For "FrameWork.Net" the first pass takes "FrameWork" and sets start to 10; the second takes
    // "Net" and sets start to 14, past the length of 13, which ends the loop. An empty path leaves
    // the globals table.
    while (!m_path.empty() && start <= m_path.size()) {
        size_t dot = m_path.find('.', start);
        if (dot == std::string::npos) dot = m_path.size();
        const std::string part = m_path.substr(start, dot - start);
        lua_getfield(L, -1, part.c_str());
        // A value that is not a table is replaced under that name.
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -1);
            lua_setfield(L, -3, part.c_str());
        }
        // Drops the parent, so one table remains however deep the path is.
        lua_remove(L, -2);
        start = dot + 1;
    }
}

void Module::PopTable() const {
    lua_pop(m_state.L(), 1);
}

StaticClassBinder Module::StaticClass(const std::string& name) {
    ClassRecord& record = m_state.Classes().EnsureStatic(FullName(name));
    PushTable();
    m_state.Classes().Place(record, m_path, name);
    PopTable();
    return StaticClassBinder(m_state, record);
}

void Module::AddFunction(const std::string& name, std::unique_ptr<Callable> callable) {
    // Module functions live on a static record named after the module.
    ClassRecord& record = m_state.Classes().EnsureStatic("module:" + m_path);
    record.fullName = m_path;
    record.placed = true;
    // Checked before Add, which registers the name; a later overload then skips the copy into the
    // module table.
    const bool fresh = record.sets.find("static:" + name) == record.sets.end();
    m_state.Classes().Add(record, ClassRegistry::Slot::Static, name, std::move(callable));
    if (!fresh) return;
    lua_State* L = m_state.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, record.classTable);
    lua_getfield(L, -1, name.c_str());
    PushTable();
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, name.c_str());
    // Removes the class table, the function and the module table.
    lua_pop(L, 3);
}

namespace detail {

// Expects the parent table on top of the stack and leaves it there. An existing table is reused,
// so its fields survive; the returned registry reference is what SetEnumField takes.
int MakeEnumTable(State& state, const std::string& fullName, const std::string& name) {
    lua_State* L = state.L();
    lua_getfield(L, -1, name.c_str());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, -3, name.c_str());
    }
    state.Classes().NoteName(fullName);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

void SetEnumField(State& state, int table, const std::string& fullName, const std::string& name,
                  double number) {
    lua_State* L = state.L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    lua_pushnumber(L, number);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 1);
    state.Classes().NoteName(fullName + "." + name);
}

}  // namespace detail
}  // namespace luab
