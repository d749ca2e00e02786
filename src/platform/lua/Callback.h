#pragma once
#include <vector>

#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace luab {

// A script callback: a function, and the table it is a method of when there
// is one. Called f(target, args...) with a target and f(args...) without, as
// every holder of script callbacks calls them.
class Callback {
public:
    Callback() = default;
    explicit Callback(Ref function, Ref target = Ref())
        : m_function(std::move(function)), m_target(std::move(target)) {}

    const Ref& Function() const { return m_function; }
    const Ref& Target() const { return m_target; }
    bool IsPresent() const { return m_function.IsPresent(); }
    explicit operator bool() const { return IsPresent(); }

    // Nothing happens (and nothing is answered) without a function; a script
    // error reaches the caller as ScriptError.
    std::vector<Value> Call() const { return Call(std::vector<Value>()); }
    std::vector<Value> Call(std::vector<Value> args) const;

    void Release() {
        m_function.Release();
        m_target.Release();
    }

    bool operator==(const Callback& other) const {
        return m_function == other.m_function && m_target == other.m_target;
    }

private:
    Ref m_function;
    Ref m_target;
};

}  // namespace luab
