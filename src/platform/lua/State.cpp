/*
 * Owns a Lua VM from creation to close and runs scripts in it, turning Lua errors into ScriptError
 * exceptions. The constructor fills the registry with what the rest relies on: the State pointer,
 * the traceback handler and the native helper table. Script calls run under lua_pcall with that
 * handler; a failure is popped, passed to ReportError and thrown. Files and required modules are
 * read through the current SourceLoader, and only the base script has a built-in fallback. Results
 * are taken into Ref or Value objects before the stack is cut back to its earlier height.
 */
#include "platform/lua/State.h"

#include <lua.hpp>

#include <atomic>

#include "platform/lua/ClassRegistry.h"
#include "platform/lua/Int64.h"
#include "platform/lua/Log.h"
#include "platform/lua/Protected.h"
#include "platform/lua/Settings.h"
#include "platform/lua/SourceLoader.h"
#include "platform/lua/StackGuard.h"
#include "platform/lua/StackMath.h"
#include "platform/lua/ValueArray.h"

namespace luab {

namespace {
// Only the addresses of these two variables matter: as light userdata they make registry keys that
// no string or number key can collide with.
char kStateKey;
char kTracebackKey;
// Incremented before use, so the first VM gets 1 and 0 stays free for a State without a link.
std::atomic<uint64_t> g_generation{0};

// With start position 0, rfind can match only at the beginning, so the rest of the text is not
// searched.
bool StartsWith(const std::string& text, const char* head) {
    return text.rfind(head, 0) == 0;
}
}  // namespace

int ProtectedCall(lua_State* L, int nargs, int nresults) {
    return State::PCall(L, nargs, nresults);
}
void PushTraceback(lua_State* L) {
    State::PushTraceback(L);
}
int ProtectedCallAt(lua_State* L, int handler, int nargs, int nresults) {
    return State::PCallAt(L, handler, nargs, nresults);
}

// The order matters: the State pointer goes into the registry before anything that may call From,
// and m_native must hold its table before SetNativeFunction stores into it.
State::State() {
    lua_State* L = luaL_newstate();
    if (!L) throw std::runtime_error("Failed to create a Lua state: out of memory.");
    m_link = std::make_shared<StateLink>();
    m_link->L = L;
    m_link->owner = this;
    m_link->generation = ++g_generation;
    lua_pushlightuserdata(L, &kStateKey);
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);
    luaL_openlibs(L);
    // One handler for every protected call, made once.
    lua_pushlightuserdata(L, &kTracebackKey);
    lua_pushcfunction(L, &State::Traceback);
    // The handler is stored twice: luaL_ref pops this copy into a numbered slot, and the rawset
    // below pairs the original with the key pushed first.
    lua_pushvalue(L, -1);
    m_link->traceback = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
    Int64::Install(L);
    m_classes = std::make_unique<ClassRegistry>(*this);
    InstallSearcher();
    lua_newtable(L);
    m_native = luaL_ref(L, LUA_REGISTRYINDEX);
    SetNativeFunction("ReportError", &State::NativeReportError);
    SetNativeFunction("SetValueMetatable", &State::NativeSetValueMetatable);
    ValueArray::Bind(*this);
    lua_settop(L, 0);
    DebugLog("Lua state " + std::to_string(m_link->generation) + " created.");
}

State::~State() {
    Dispose();
}

// A second call does nothing, because Close has cleared the link's L. Queued releases are drained
// first, since DrainReleases returns at once on a closed link. The local L keeps the pointer
// lua_close needs, and m_classes outlives the finalizers that run inside it.
void State::Dispose() {
    if (!IsOpen()) return;
    lua_State* L = m_link->L;
    m_link->DrainReleases();
    // References see a closed VM from here on, also those released by the
    // finalizers lua_close runs or by other threads.
    m_link->Close();
    lua_close(L);
    m_classes.reset();
    m_started = false;
    DebugLog("Lua state " + std::to_string(m_link->generation) + " closed.");
}

// Gives null for a VM that has no State stored under the key. Coroutines share the registry, so
// their lua_State works here too.
State* State::From(lua_State* L) {
    lua_pushlightuserdata(L, &kStateKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* state = static_cast<State*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return state;
}

// The upvalue is stored as light userdata, which Lua does not own or free, so the object behind it
// must live as long as the function can be called.
void State::SetNativeFunction(const char* name, lua_CFunction function, void* upvalue) {
    lua_State* L = this->L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_native);
    if (upvalue) {
        lua_pushlightuserdata(L, upvalue);
        lua_pushcclosure(L, function, 1);
    } else {
        lua_pushcfunction(L, function);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

int State::NativeReportError(lua_State* L) {
    State* state = From(L);
    // Null for anything but a string or a number, hence the substitute text below.
    const char* text = lua_tostring(L, 1);
    if (state)
        state->ReportError(ScriptError::FromHandlerText(text ? text : "(error object is not a string)"));
    return 0;
}

int State::NativeSetValueMetatable(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING && lua_istable(L, 2))
        detail::SetValueMetatable(L, lua_tostring(L, 1), 2);
    return 0;
}

void State::InstallSearcher() {
    lua_State* L = this->L();
    // package.loaders = { preload searcher, ours }: no file or C-library
    // searchers, so every source comes through the installed loader.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 1);
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, &State::Searcher);
    lua_rawseti(L, -2, 2);
    // The stack is now package, old list, new list, so -3 is package.
    lua_setfield(L, -3, "loaders");
    lua_pop(L, 2);
}

// Leaves exactly one value on the stack and says what it is: 0 for a compiled chunk, 1 for text
// explaining why there is no source, 2 for a load error. Exceptions from the loader become text of
// kind 1.
int State::ReadChunk(lua_State* L, const char* name) {
    SourceLoader* loader = SourceLoader::Current();
    if (!loader) {
        lua_pushliteral(L, "\n\tno source loader is installed");
        return 1;
    }
    std::optional<std::string> bytes;
    try {
        bytes = loader->ReadFile(name);
    } catch (const std::exception& error) {
        lua_pushfstring(L, "\n\tthe source loader failed: %s", error.what());
        return 1;
    }
    if (!bytes) {
        lua_pushfstring(L, "\n\tno source '%s' in the source loader", name);
        return 1;
    }
    // The leading @ tells Lua that the chunk name is a file name, so messages show it as
    // name:line.
    const std::string chunk = std::string("@") + name;
    return luaL_loadbuffer(L, bytes->data(), bytes->size(), chunk.c_str()) == 0 ? 0 : 2;
}

// Returning a string lets require go on and add it to its "not found" message. A source that
// exists but does not compile raises its error instead, so a syntax error is not mistaken for a
// missing module.
int State::Searcher(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushliteral(L, "\n\tthe module name is not a string");
        return 1;
    }
    // ReadChunk's native locals are gone before a load error is raised.
    if (ReadChunk(L, lua_tostring(L, 1)) == 2) return lua_error(L);
    return 1;
}

// Makes text of the error object before adding the stack: strings and numbers are used as they
// are, other values go through __tostring, and if that is absent or gives no string, only the type
// is named.
int State::Traceback(lua_State* L) {
    if (!lua_isstring(L, 1)) {
        if (!(luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1))) {
            lua_settop(L, 1);
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
        lua_replace(L, 1);
    }
    // Level 1 leaves this handler itself out of the trace.
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void State::PushTraceback(lua_State* L) {
    lua_pushlightuserdata(L, &kTracebackKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Slides the handler in below the function and takes it out again on both paths. With 2 arguments
// and a top of 5, the function sits at 3; afterwards the handler is at 3 and the function at 4.
int State::PCall(lua_State* L, int nargs, int nresults) {
    const int base = lua_gettop(L) - nargs;
    PushTraceback(L);
    lua_insert(L, base);
    try {
        const int results = PCallAt(L, base, nargs, nresults);
        lua_remove(L, base);
        return results;
    } catch (const ScriptError&) {
        lua_remove(L, base);
        throw;
    }
}

// The handler must be an absolute index below the function. Results start where the function
// stood, which gives their count under LUA_MULTRET too: function at 4 and a top of 6 afterwards
// means 6 - 4 + 1 = 3 results.
int State::PCallAt(lua_State* L, int handler, int nargs, int nresults) {
    const int function = lua_gettop(L) - nargs;
    const int status = lua_pcall(L, nargs, nresults, handler);
    if (status == 0) return lua_gettop(L) - function + 1;
    ThrowProtectedCallError(L);
}

void ThrowProtectedCallError(lua_State* L) {
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    // The text is copied before the pop, after which Lua may collect the string.
    ScriptError error = ScriptError::FromHandlerText(text ? std::string(text, size) : "(unknown error)");
    lua_pop(L, 1);
    if (State* state = State::From(L)) state->ReportError(error);
    throw error;
}

// An installed hook replaces the log output. A standard exception thrown by the hook is only
// logged, so the caller can still throw the script error itself.
void State::ReportError(const ScriptError& error) {
    if (m_errorHook) {
        try {
            m_errorHook(error);
        } catch (const std::exception& e) {
            Log().error("Failed to report a script error: {}", e.what());
        }
        return;
    }
    Log().error("{}", error.what());
}

bool State::OpenModule(lua_CFunction opener, const std::string& loadedName) {
    lua_State* L = this->L();
    const int top = lua_gettop(L);
    lua_pushcfunction(L, opener);
    try {
        PCall(L, 0, 1);
    } catch (const ScriptError&) {
        lua_settop(L, top);
        return false;
    }
    if (!loadedName.empty()) {
        // This registry table is the one require consults first, so a later require of the name
        // gets this result without searching.
        lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
        lua_pushvalue(L, -2);
        lua_setfield(L, -2, loadedName.c_str());
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return true;
}

// The opener does not run here but at the first require of the name, through the preload searcher
// that InstallSearcher keeps.
bool State::Preload(const std::string& name, lua_CFunction opener) {
    if ((StartsWith(name, "socket") || StartsWith(name, "mime")) && !Settings::SocketSupport()) {
        Log().warn("Failed to preload '{}': socket support is off.", name);
        return false;
    }
    lua_State* L = this->L();
    StackGuard guard(L);
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name.c_str());
    lua_pop(L, 2);
    return true;
}

void State::SetTop(int top) {
    lua_settop(L(), top);
}
int State::GetTop() const {
    return lua_gettop(L());
}

// An installed loader must supply the base script; there is no fallback to the built-in text if it
// lacks the file. The chunk receives the native helper table as its only argument, and its result
// becomes the base table.
void State::Start() {
    lua_State* L = this->L();
    std::string text;
    std::string chunk = std::string("@") + kBaseScriptName;
    if (SourceLoader* loader = SourceLoader::Current()) {
        auto bytes = loader->ReadFile(kBaseScriptName);
        if (!bytes) {
            ScriptError error(
                std::string("Failed to read '") + kBaseScriptName + "': the source loader has no such file.",
                {});
            ReportError(error);
            throw error;
        }
        text = std::move(*bytes);
    } else {
        text = BaseScriptText();
    }
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != 0) {
        // Compiling happens outside PCall, so this path has to report the error itself.
        ScriptError error(lua_tostring(L, -1), {});
        lua_settop(L, top);
        ReportError(error);
        throw error;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_native);
    PCall(L, 1, 1);
    // A repeated Start frees the earlier base table's slot first; -2 means none is held yet.
    if (m_base != -2) luaL_unref(L, LUA_REGISTRYINDEX, m_base);
    m_base = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, top);
    m_started = true;
}

Ref State::BaseTable() {
    if (!IsOpen() || m_base == -2) return {};
    lua_State* L = this->L();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_base);
    Ref out = Ref::FromStack(L, -1);
    lua_pop(L, 1);
    return out;
}

// Runs under PCall because lua_gettable may call an __index metamethod that fails. For
// "ui.panel.open" it reads ui from the globals, then panel, then open, keeping only the latest
// value above the path. A step into something other than a table or userdata ends in nil.
int State::WalkPath(lua_State* L) {
    // (path) -> the value at the dotted path from the globals, or nil
    size_t size = 0;
    const char* path = lua_tolstring(L, 1, &size);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const char* part = path;
    const char* end = path + size;
    while (part <= end) {
        const char* dot = part;
        while (dot < end && *dot != '.') ++dot;
        const int type = lua_type(L, -1);
        if (type != LUA_TTABLE && type != LUA_TUSERDATA) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushlstring(L, part, static_cast<size_t>(dot - part));
        lua_gettable(L, -2);
        lua_remove(L, -2);
        // After the last part dot equals end, so part becomes end + 1 and the loop stops.
        part = dot + 1;
    }
    return 1;
}

// A value of the wrong type counts as absent, so a callable table is not found as a function.
// Errors raised during the walk are thrown, not turned into a missing Ref.
Ref State::Lookup(const std::string& path, int wantType, bool warn) {
    if (!IsOpen()) return {};
    lua_State* L = this->L();
    StackGuard guard(L);
    lua_pushcfunction(L, &State::WalkPath);
    lua_pushlstring(L, path.data(), path.size());
    PCall(L, 1, 1);
    Ref out;
    if (lua_type(L, -1) == wantType) out = Ref::FromStack(L, -1);
    lua_pop(L, 1);
    if (!out && warn)
        Log().warn("Failed to find '{}': no {} at that path.", path,
                   wantType == LUA_TFUNCTION ? "function" : "table");
    return out;
}

Ref State::GetFunction(const std::string& path, bool warn) {
    return Lookup(path, LUA_TFUNCTION, warn);
}
Ref State::GetTable(const std::string& path, bool warn) {
    return Lookup(path, LUA_TTABLE, warn);
}

Ref State::NewTable() {
    lua_State* L = this->L();
    lua_newtable(L);
    Ref out = Ref::FromStack(L, -1);
    lua_pop(L, 1);
    return out;
}

// Takes everything above base as results, in order, and cuts the stack back to base: with base 2
// and a top of 5, slots 3 to 5 are returned.
std::vector<Value> State::CollectResults(int base) {
    lua_State* L = this->L();
    const int top = lua_gettop(L);
    std::vector<Value> out;
    out.reserve(static_cast<size_t>(top > base ? top - base : 0));
    for (int i = base + 1; i <= top; ++i) out.push_back(Value::FromStack(L, i));
    lua_settop(L, base);
    return out;
}

std::vector<Value> State::DoString(const std::string& code, const std::string& chunkName) {
    lua_State* L = this->L();
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) != 0) {
        ScriptError error(lua_tostring(L, -1), {});
        lua_settop(L, base);
        ReportError(error);
        throw error;
    }
    PCall(L, 0, LUA_MULTRET);
    return CollectResults(base);
}

std::vector<Value> State::DoFile(const std::string& fileName) {
    SourceLoader* loader = SourceLoader::Current();
    std::optional<std::string> bytes;
    if (loader) bytes = loader->ReadFile(fileName);
    if (!bytes) {
        ScriptError error(
            "Failed to read '" + fileName +
                "': " + (loader ? "the source loader has no such file." : "no source loader is installed."),
            {});
        ReportError(error);
        throw error;
    }
    return DoString(*bytes, "@" + fileName);
}

Value State::Require(const std::string& moduleName) {
    lua_State* L = this->L();
    const int base = lua_gettop(L);
    lua_getglobal(L, "require");
    lua_pushlstring(L, moduleName.data(), moduleName.size());
    PCall(L, 1, 1);
    Value out = Value::FromStack(L, -1);
    lua_settop(L, base);
    return out;
}

// The generation check comes first because a registry slot number means nothing in another VM. A
// refused call returns an empty list, just like a function without results.
std::vector<Value> State::Call(const Ref& function, const std::vector<Value>& args) {
    if (function.Generation() != Generation() || !function.IsPresent()) {
        Log().warn("Failed to call a Lua function: its reference is missing or from another VM.");
        return {};
    }
    // The handler goes below the function at once: no stack shuffling.
    int base = 0;
    lua_State* L = function.BeginCall(static_cast<int>(args.size()) + 2, base);
    try {
        for (const auto& arg : args) arg.Push(L);
        if (lua_pcall(L, static_cast<int>(args.size()), LUA_MULTRET, base + 1) != 0)
            ThrowProtectedCallError(L);
        // The handler stays at base + 1 during the call, so the results begin at base + 2.
        auto results = CollectResults(base + 1);
        lua_settop(L, base);
        return results;
    } catch (...) {
        lua_settop(L, base);
        throw;
    }
}

// An empty optional means no function was found; an empty vector means it ran and returned
// nothing.
std::optional<std::vector<Value>> State::CallFunction(const std::string& path,
                                                      const std::vector<Value>& args) {
    if (!IsOpen()) return std::nullopt;
    Ref function = GetFunction(path);
    if (!function) return std::nullopt;
    auto results = Call(function, args);
    function.Release();
    return results;
}

// Takes (object, key). Wrapped as a C function so that PCall can catch errors from __index.
int State::IndexValue(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

std::optional<std::vector<Value>> State::CallMethod(const Ref& instance, const std::string& name,
                                                    const std::vector<Value>& args) {
    if (!instance.IsPresent() || instance.Generation() != Generation()) return std::nullopt;
    lua_State* L = this->L();
    const int base = lua_gettop(L);
    // The method call needs the most room: handler, method, instance and arguments, so 5 slots for
    // 2 arguments, out of 7 reserved.
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 5)) throw ScriptError("Lua stack overflow", {});
    lua_pushcfunction(L, &State::IndexValue);
    instance.Push(L);
    lua_pushlstring(L, name.data(), name.size());
    PCall(L, 2, 1);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_settop(L, base);
        return std::nullopt;
    }
    // The method already lies at base + 1; the instance follows as its first argument, as in
    // instance:name(...).
    instance.Push(L);
    for (const auto& arg : args) arg.Push(L);
    PCall(L, static_cast<int>(args.size()) + 1, LUA_MULTRET);
    return CollectResults(base);
}

void State::FullGC() {
    if (IsOpen()) lua_gc(L(), LUA_GCCOLLECT, 0);
}

void State::GCStep(int size) {
    if (IsOpen()) lua_gc(L(), LUA_GCSTEP, size);
}

int State::MemoryKB() const {
    return IsOpen() ? lua_gc(L(), LUA_GCCOUNT, 0) : 0;
}

// Dispose resets m_classes, so call this only before it.
const std::set<std::string>& State::RegisteredNames() const {
    return m_classes->Names();
}

}  // namespace luab
