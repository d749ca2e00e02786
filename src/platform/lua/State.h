#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/StateLink.h"
#include "platform/lua/Value.h"

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace luab {

class ClassRegistry;

// One LuaJIT VM with the standard libraries, the bridge's class registry and
// its module searcher (sources come only from the installed SourceLoader).
// Main thread only (the thread that created it); only the references taken
// from it may be dropped elsewhere.
class State {
public:
    using ErrorHook = std::function<void(const ScriptError&)>;
    static constexpr const char* kBaseScriptName = "luab_base.lua";

    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Closes the VM; every reference taken from it is dead afterwards.
    void Dispose();
    bool IsOpen() const { return m_link && m_link->Alive(); }
    lua_State* L() const { return m_link ? m_link->L : nullptr; }
    uint64_t Generation() const { return m_link ? m_link->generation : 0; }
    const std::shared_ptr<StateLink>& Link() const { return m_link; }
    static State* From(lua_State* L);

    // Calls a native module opener (protected); with `loadedName` its result
    // is stored in the registry's "_LOADED" under that name. Answers false
    // (the error hook hears why) when the opener fails.
    bool OpenModule(lua_CFunction opener, const std::string& loadedName = {});
    // Registers an opener in package.preload. LuaSocket's modules
    // ("socket.*", "mime.*") are refused unless socket support is on.
    bool Preload(const std::string& name, lua_CFunction opener);
    void SetTop(int top);
    int GetTop() const;

    // Runs the bridge's base script, read through the installed loader (the
    // built-in copy when none is installed). Throws ScriptError.
    void Start();
    bool Started() const { return m_started; }
    // The table the base script answered (frame events and wait helpers).
    Ref BaseTable();

    // The function or table at a dotted path from the globals; a missing
    // reference, with a warning naming the path, when absent.
    Ref GetFunction(const std::string& path, bool warn = true);
    Ref GetTable(const std::string& path, bool warn = true);
    Ref NewTable();

    // These throw ScriptError for errors inside Lua (after the error hook).
    std::vector<Value> DoFile(const std::string& fileName);
    std::vector<Value> DoString(const std::string& code, const std::string& chunkName = "=(native)");
    Value Require(const std::string& moduleName);
    std::vector<Value> Call(const Ref& function, const std::vector<Value>& args = {});
    // Nothing when the path does not resolve to a function.
    std::optional<std::vector<Value>> CallFunction(const std::string& path,
                                                   const std::vector<Value>& args = {});
    std::optional<std::vector<Value>> CallMethod(const Ref& instance, const std::string& name,
                                                 const std::vector<Value>& args = {});

    // The protected-call helper (see Protected.h).
    static int PCall(lua_State* L, int nargs, int nresults);
    static int PCallAt(lua_State* L, int handler, int nargs, int nresults);
    static void PushTraceback(lua_State* L);
    void ReportError(const ScriptError& error);
    void SetErrorHook(ErrorHook hook) { m_errorHook = std::move(hook); }

    void FullGC();
    void GCStep(int size = 0);
    int MemoryKB() const;

    // References taken and not yet released (a release queued from another
    // thread counts until it is drained).
    int LiveRefCount() const { return m_link ? m_link->liveRefs.load() : 0; }
    // Main thread: carries out the releases other threads queued (the looper
    // does this every frame, Dispose once more); answers how many.
    int DrainReleases() { return m_link ? m_link->DrainReleases() : 0; }

    ClassRegistry& Classes() { return *m_classes; }
    // Every script-visible name registered through the binder.
    const std::set<std::string>& RegisteredNames() const;

    // Adds a native helper the base script reaches (the table it is given).
    void SetNativeFunction(const char* name, lua_CFunction function, void* upvalue = nullptr);

private:
    static int Searcher(lua_State* L);
    static int ReadChunk(lua_State* L, const char* name);
    static int Traceback(lua_State* L);
    static int WalkPath(lua_State* L);
    static int IndexValue(lua_State* L);
    static int NativeReportError(lua_State* L);
    static int NativeSetValueMetatable(lua_State* L);
    Ref Lookup(const std::string& path, int wantType, bool warn);
    std::vector<Value> CollectResults(int base);
    void InstallSearcher();

    std::shared_ptr<StateLink> m_link;
    std::unique_ptr<ClassRegistry> m_classes;
    ErrorHook m_errorHook;
    int m_native = -2;
    int m_base = -2;
    bool m_started = false;
};

// The built-in copy of the base script.
const std::string& BaseScriptText();

}  // namespace luab
