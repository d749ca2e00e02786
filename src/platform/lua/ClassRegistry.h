#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/lua/Overloads.h"
#include "platform/lua/TypeInfo.h"

struct lua_State;

namespace luab {

class State;

// One class as one state knows it: the Lua tables behind its metatable
// (methods, property getters and setters) and its class table (static
// members, the constructor).
struct ClassRecord {
    TypeInfo* type = nullptr;  // null for a static class
    std::string fullName;
    int metatable = -2;
    int methods = -2;
    int getters = -2;
    int setters = -2;
    int specials = -2;
    int classTable = -2;
    int staticGetters = -2;
    int staticSetters = -2;
    int indexFunction = -2;                  // __index when properties exist
    std::map<std::string, Overloads*> sets;  // by "<kind>:<name>"
    bool placed = false;                     // visible in a module
    bool ownProperties = false;              // getters or an indexer of its own
};

// The per-state registry of bound classes. Records are made when a binder
// names a class or, for types nobody registered, the first time an object of
// the type is pushed.
class ClassRegistry {
public:
    enum class Slot {
        Method,
        Getter,
        Setter,
        Static,
        StaticGetter,
        StaticSetter,
        IndexGet,
        IndexSet,
        Length
    };

    explicit ClassRegistry(State& state);
    ~ClassRegistry();

    ClassRecord& Ensure(TypeInfo& type);
    ClassRecord& EnsureStatic(const std::string& fullName);
    // Puts the class table into the module table at the top of the stack.
    void Place(ClassRecord& record, const std::string& modulePath, const std::string& name);
    void AddBase(ClassRecord& record, TypeInfo& base);
    void Add(ClassRecord& record, Slot slot, const std::string& name, std::unique_ptr<Callable> callable);
    void PushMetatable(TypeInfo& type);

    void NoteName(const std::string& fullName) { m_names.insert(fullName); }
    const std::set<std::string>& Names() const { return m_names; }

private:
    void Build(ClassRecord& record, const std::string& displayName);
    void LinkBases(ClassRecord& record);
    bool HasProperties(const ClassRecord& record) const;
    void RefreshIndex(ClassRecord& record);
    int NewTable();
    void CallBootstrap(const char* factory, std::initializer_list<int> refs, const char* extra = nullptr);

    State& m_state;
    lua_State* L;
    int m_bootstrap = -2;
    std::unordered_map<const TypeInfo*, std::unique_ptr<ClassRecord>> m_records;
    std::map<std::string, std::unique_ptr<ClassRecord>> m_static;
    std::vector<std::unique_ptr<Overloads>> m_overloads;
    std::set<std::string> m_names;
};

}  // namespace luab
