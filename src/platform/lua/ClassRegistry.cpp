/*
 * Builds the Lua tables through which the scripts of one state see native classes, and fills them
 * as members are bound. Ensure and EnsureStatic find or make a record, Build creates its tables,
 * Place shows the class in a module, and Add stores a callable in the table its slot calls for.
 * Records hold registry references, so later additions change the same tables that existing
 * metatables use. LinkBases chains a class to its bases, and RefreshIndex then chooses between a
 * plain table and a function for __index.
 */
#include "platform/lua/ClassRegistry.h"

#include <lua.hpp>

#include <stdexcept>

#include "platform/lua/Log.h"
#include "platform/lua/ObjectBox.h"
#include "platform/lua/State.h"

namespace luab {

namespace {
// Lookups run in Lua so the JIT sees through them: methods first (a plain
// table, chained to the bases' tables), then property getters, then the
// numeric indexer.
const char kBootstrap[] = R"lua(
local type, error, tostring, rawset = type, error, tostring, rawset
local M = {}
function M.index(methods, getters, specials)
  return function(self, k)
    local v = methods[k]
    if v ~= nil then return v end
    local g = getters[k]
    if g ~= nil then return g(self) end
    if type(k) == "number" then
      local get = specials.get
      if get ~= nil then return get(self, k) end
    end
    return nil
  end
end
function M.newindex(setters, getters, specials, name)
  return function(self, k, v)
    local s = setters[k]
    if s ~= nil then return s(self, v) end
    if type(k) == "number" then
      local set = specials.set
      if set ~= nil then return set(self, k, v) end
    end
    if getters[k] ~= nil then error("property '" .. tostring(k) .. "' of " .. name .. " is read-only", 2) end
    error("attempt to set unknown member '" .. tostring(k) .. "' of " .. name, 2)
  end
end
function M.len(specials)
  return function(self)
    local len = specials.len
    if len ~= nil then return len(self) end
    return 0
  end
end
function M.static_index(sgetters, methods)
  return function(_, k)
    local g = sgetters[k]
    if g ~= nil then return g() end
    return methods[k]
  end
end
function M.static_newindex(ssetters, sgetters, name)
  return function(t, k, v)
    local s = ssetters[k]
    if s ~= nil then return s(v) end
    if sgetters[k] ~= nil then error("property '" .. tostring(k) .. "' of " .. name .. " is read-only", 2) end
    rawset(t, k, v)
  end
end
function M.construct(t, ...)
  local new = t.New
  if new == nil then error("attempt to construct a class without a constructor", 2) end
  return new(...)
end
function M.chain(...)
  local list = { ... }
  return function(_, k)
    for i = 1, #list do
      local v = list[i][k]
      if v ~= nil then return v end
    end
    return nil
  end
end
return M
)lua";

// The prefix keeps members of one name apart in ClassRecord::sets: a getter and a setter both
// called "X" become "get:X" and "set:X", each with its own overloads.
const char* SlotName(ClassRegistry::Slot slot) {
    switch (slot) {
        case ClassRegistry::Slot::Method:
            return "method";
        case ClassRegistry::Slot::Getter:
            return "get";
        case ClassRegistry::Slot::Setter:
            return "set";
        case ClassRegistry::Slot::Static:
            return "static";
        case ClassRegistry::Slot::StaticGetter:
            return "sget";
        case ClassRegistry::Slot::StaticSetter:
            return "sset";
        case ClassRegistry::Slot::IndexGet:
            return "iget";
        case ClassRegistry::Slot::IndexSet:
            return "iset";
        case ClassRegistry::Slot::Length:
            return "len";
    }
    return "?";
}

// On success the results stay on the stack. On failure the message is copied before the pop, since
// Lua may collect the string afterwards, and the stack is left without the function, its arguments
// or the error. An error value that is not a string or number has no text and reads "unknown
// error".
void PCallOrThrow(lua_State* L, int nargs, int nresults, const char* what) {
    if (lua_pcall(L, nargs, nresults, 0) != 0) {
        std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown error";
        lua_pop(L, 1);
        throw std::runtime_error(std::string("Failed to ") + what + ": " + error);
    }
}
}  // namespace

ClassRegistry::ClassRegistry(State& state) : m_state(state), L(state.L()) {
    // The size leaves out the terminating NUL, which is not part of the Lua source. The "=" makes
    // Lua show the chunk name as it stands in error messages.
    if (luaL_loadbuffer(L, kBootstrap, sizeof(kBootstrap) - 1, "=luab.classes") != 0) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw std::runtime_error("Failed to load the class bootstrap: " + error);
    }
    PCallOrThrow(L, 0, 1, "run the class bootstrap");
    // The chunk returns its table of factory functions; the reference keeps it alive for
    // CallBootstrap and LinkBases.
    m_bootstrap = luaL_ref(L, LUA_REGISTRYINDEX);
}

ClassRegistry::~ClassRegistry() = default;

int ClassRegistry::NewTable() {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Calls one factory of the bootstrap table and leaves the closure it returns on top of the stack.
// The refs are pushed in list order and must match the factory's parameters, with extra as the
// last one: "static_newindex" with two refs and a name makes three arguments.
void ClassRegistry::CallBootstrap(const char* factory, std::initializer_list<int> refs, const char* extra) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_bootstrap);
    lua_getfield(L, -1, factory);
    lua_remove(L, -2);
    for (int ref : refs) lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    int nargs = static_cast<int>(refs.size());
    if (extra) {
        lua_pushstring(L, extra);
        ++nargs;
    }
    PCallOrThrow(L, nargs, 1, "build a class table");
}

// Creates the tables of a record and leaves the stack as it was. The closures capture the tables
// themselves, so Add and LinkBases may fill or chain them later but must not replace them.
// displayName is captured as well, for the errors on bad assignments.
void ClassRegistry::Build(ClassRecord& r, const std::string& displayName) {
    r.methods = NewTable();
    r.getters = NewTable();
    r.setters = NewTable();
    r.specials = NewTable();
    r.staticGetters = NewTable();
    r.staticSetters = NewTable();
    r.classTable = NewTable();

    // Static methods sit in the class table itself, so Lua finds them without calling __index.
    // That function runs for missing keys, trying static getters and then the instance methods,
    // which lets scripts write Class.Method(obj).
    lua_rawgeti(L, LUA_REGISTRYINDEX, r.classTable);
    lua_newtable(L);
    CallBootstrap("static_index", {r.staticGetters, r.methods});
    lua_setfield(L, -2, "__index");
    CallBootstrap("static_newindex", {r.staticSetters, r.staticGetters}, displayName.c_str());
    lua_setfield(L, -2, "__newindex");
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_bootstrap);
    lua_getfield(L, -1, "construct");
    lua_remove(L, -2);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);

    // A static class has no instances, so its metatable and indexFunction stay at -2.
    if (!r.type) return;
    lua_newtable(L);
    CallBootstrap("index", {r.methods, r.getters, r.specials});
    r.indexFunction = luaL_ref(L, LUA_REGISTRYINDEX);
    // Until the class (or a base) has properties, lookups need no function:
    // the methods table itself is the index, as fast as a plain metatable.
    lua_rawgeti(L, LUA_REGISTRYINDEX, r.methods);
    lua_setfield(L, -2, "__index");
    CallBootstrap("newindex", {r.setters, r.getters, r.specials}, displayName.c_str());
    lua_setfield(L, -2, "__newindex");
    CallBootstrap("len", {r.specials});
    lua_setfield(L, -2, "__len");
    lua_pushcfunction(L, &ObjectBox::Gc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, &ObjectBox::ToString);
    lua_setfield(L, -2, "__tostring");
    // luaL_ref pops what it stores, so a copy is referenced and the original remains for the entry
    // keyed by the type's address, which PushMetatable looks up.
    lua_pushvalue(L, -1);
    r.metatable = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, r.type);
    // lua_rawset wants the key below the value, so the type pointer moves under the metatable.
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The map owns each record through a pointer, so r stays valid even when LinkBases adds records
// for the bases and the map rehashes.
ClassRecord& ClassRegistry::Ensure(TypeInfo& type) {
    auto it = m_records.find(&type);
    if (it != m_records.end()) return *it->second;
    auto record = std::make_unique<ClassRecord>();
    record->type = &type;
    record->fullName = type.FullName();
    ClassRecord& r = *record;
    m_records.emplace(&type, std::move(record));
    Build(r, type.FullName());
    LinkBases(r);
    return r;
}

// Static classes are found by full name, as they have no TypeInfo, and with no type there are no
// bases to link.
ClassRecord& ClassRegistry::EnsureStatic(const std::string& fullName) {
    auto it = m_static.find(fullName);
    if (it != m_static.end()) return *it->second;
    auto record = std::make_unique<ClassRecord>();
    record->fullName = fullName;
    ClassRecord& r = *record;
    m_static.emplace(fullName, std::move(record));
    Build(r, fullName);
    return r;
}

// Leaves the metatable on top of the stack. After the first call for a type, the registry entry
// written by Build answers without touching the records.
void ClassRegistry::PushMetatable(TypeInfo& type) {
    lua_pushlightuserdata(L, &type);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    // Must be read before Ensure, which adds the record. The hook runs after Ensure, so bindings
    // it makes for this type find the existing record instead of building a second one.
    const bool first = m_records.find(&type) == m_records.end();
    ClassRecord& r = Ensure(type);
    if (first && type.onFirstUse) {
        DebugLog("Registering '" + type.FullName() + "' on first use.");
        type.onFirstUse(m_state);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, r.metatable);
}

// The module table is still on top afterwards. Module "Game.UI" and name "Panel" give
// "Game.UI.Panel"; an empty path gives just "Panel". Members added before this call carry the
// earlier full name and are not noted in Names().
void ClassRegistry::Place(ClassRecord& r, const std::string& modulePath, const std::string& name) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, r.classTable);
    lua_setfield(L, -2, name.c_str());
    r.fullName = modulePath.empty() ? name : modulePath + "." + name;
    if (r.type) r.type->SetNames(name, r.fullName);
    r.placed = true;
    NoteName(r.fullName);
}

// The base must already be in the type's Bases(), as ClassBinder::Base arranges, because LinkBases
// rebuilds the links from that whole list.
void ClassRegistry::AddBase(ClassRecord& r, TypeInfo& base) {
    (void)base;
    LinkBases(r);
}

// Searches the bases recursively, since a class without getters still needs the lookup function
// when it inherits some. A base with no record in this state has nothing bound and is passed over.
bool ClassRegistry::HasProperties(const ClassRecord& r) const {
    if (r.ownProperties) return true;
    if (!r.type) return false;
    for (auto& [base, cast] : r.type->Bases()) {
        auto it = m_records.find(base);
        if (it != m_records.end() && HasProperties(*it->second)) return true;
    }
    return false;
}

// Changes __index in the shared metatable, so objects that already use it follow at once. The -2
// check skips records whose metatable is not built yet.
void ClassRegistry::RefreshIndex(ClassRecord& r) {
    if (!r.type || r.metatable == -2) return;
    lua_rawgeti(L, LUA_REGISTRYINDEX, r.metatable);
    lua_rawgeti(L, LUA_REGISTRYINDEX, HasProperties(r) ? r.indexFunction : r.methods);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

void ClassRegistry::LinkBases(ClassRecord& r) {
    if (!r.type || r.type->Bases().empty()) return;
    std::vector<ClassRecord*> bases;
    // Ensure builds and links any base not yet known, so its tables exist before they are
    // referenced below.
    for (auto& [base, cast] : r.type->Bases()) bases.push_back(&Ensure(*base));
    // Gives one table of the class a fresh metatable whose __index leads to the same table of the
    // bases. A single base is used directly, without a function call. Several go through "chain",
    // which asks them in Bases() order and takes the first value that is not nil, so an earlier
    // base wins. Each lookup also follows that base's own links.
    auto link = [&](int ClassRecord::*table) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, r.*table);
        lua_newtable(L);
        if (bases.size() == 1) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, bases.front()->*table);
        } else {
            lua_rawgeti(L, LUA_REGISTRYINDEX, m_bootstrap);
            lua_getfield(L, -1, "chain");
            lua_remove(L, -2);
            for (auto* base : bases) lua_rawgeti(L, LUA_REGISTRYINDEX, base->*table);
            PCallOrThrow(L, static_cast<int>(bases.size()), 1, "chain base classes");
        }
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    };
    // The special and static tables are not linked, so an indexer or a static property belongs to
    // the class that binds it.
    link(&ClassRecord::methods);
    link(&ClassRecord::getters);
    link(&ClassRecord::setters);
    RefreshIndex(r);
}

// The first callable under a slot and name creates an overload set and puts one closure into the
// Lua table. Later ones join that set, and the table needs no further change.
void ClassRegistry::Add(ClassRecord& r, Slot slot, const std::string& name,
                        std::unique_ptr<Callable> callable) {
    const std::string key = std::string(SlotName(slot)) + ":" + name;
    auto found = r.sets.find(key);
    if (found != r.sets.end()) {
        found->second->Add(std::move(callable));
        return;
    }
    const std::string member = r.fullName.empty() ? name : r.fullName + "." + name;
    auto set = std::make_unique<Overloads>(member);
    set->Add(std::move(callable));
    Overloads* raw = set.get();
    // m_overloads owns the set; the record keeps a plain pointer to it for finding it again.
    m_overloads.push_back(std::move(set));
    r.sets.emplace(key, raw);

    int table = r.methods;
    const char* field = name.c_str();
    switch (slot) {
        case Slot::Method:
            table = r.methods;
            break;
        case Slot::Getter:
            table = r.getters;
            break;
        case Slot::Setter:
            table = r.setters;
            break;
        case Slot::Static:
            table = r.classTable;
            break;
        case Slot::StaticGetter:
            table = r.staticGetters;
            break;
        case Slot::StaticSetter:
            table = r.staticSetters;
            break;
        // The three operators share the specials table under the fixed field names that the
        // bootstrap functions read, so the "[]", "[]=" and "#" passed as names serve the key and
        // the member name.
        case Slot::IndexGet:
            table = r.specials;
            field = "get";
            break;
        case Slot::IndexSet:
            table = r.specials;
            field = "set";
            break;
        case Slot::Length:
            table = r.specials;
            field = "len";
            break;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, table);
    lua_pushstring(L, field);
    raw->PushClosure(L);
    // A raw write is needed for the class table, whose __newindex would otherwise run a static
    // setter of that name or report a read-only property.
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // Setters need no switch because __newindex is a function from the start; only reads begin
    // with the plain methods table. The flag makes the refresh run once per class.
    if ((slot == Slot::Getter || slot == Slot::IndexGet) && !r.ownProperties) {
        r.ownProperties = true;
        // This class and every class derived from it now look properties up.
        for (auto& [type, record] : m_records)
            if (record->type && r.type && record->type->IsA(r.type)) RefreshIndex(*record);
    }
    // Operators have no name a script could write, so they are left out of Names().
    if (r.placed && slot != Slot::IndexGet && slot != Slot::IndexSet && slot != Slot::Length)
        NoteName(member);
}

}  // namespace luab
