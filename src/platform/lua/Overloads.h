#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct lua_State;

namespace luab {

// A conversion failure of one argument; the dispatcher words it with the
// name of the function ("bad argument #2 to 'X.M' (number expected, got nil)").
class ArgError : public std::runtime_error {
public:
    // index 0 means the self argument
    ArgError(int index, std::string detail, bool self = false);
    // A complete message of its own ("attempt to use a destroyed X").
    static ArgError Plain(std::string message);
    int Index() const { return m_index; }
    bool Self() const { return m_self; }
    bool IsPlain() const { return m_plain; }

private:
    int m_index;
    bool m_self;
    bool m_plain = false;
};

// One native function as Lua calls it: converts the arguments on the stack,
// calls, pushes the results.
class Callable {
public:
    virtual ~Callable() = default;
    virtual int Call(lua_State* L) = 0;
    // How well the arguments on the stack fit: 0 not at all, higher is better.
    virtual int Match(lua_State* L) const = 0;
    virtual int Arity() const = 0;
};

// All overloads registered under one script name; the closure that Lua sees
// dispatches to the best match by argument count and types.
class Overloads {
public:
    explicit Overloads(std::string name) : m_name(std::move(name)) {}
    const std::string& Name() const { return m_name; }
    void Add(std::unique_ptr<Callable> callable) { m_callables.push_back(std::move(callable)); }
    size_t Count() const { return m_callables.size(); }

    // Pushes the Lua closure for this set.
    void PushClosure(lua_State* L);
    // The lua_CFunction behind every bound function: native exceptions become
    // Lua errors here, after every native frame has been left.
    static int Entry(lua_State* L);

private:
    int Invoke(lua_State* L);
    std::string Describe(lua_State* L) const;

    std::string m_name;
    std::vector<std::unique_ptr<Callable>> m_callables;
};

}  // namespace luab
