#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/android/JavaValue.h"

namespace android {

struct JavaCall {
    std::string method;
    std::vector<JavaValue> args;
};

// A stand-in Java object: methods by name, written in C++. Every call is
// recorded before it runs so tests can check what native code asked. Calls
// may come from any thread.
class JavaObject {
public:
    explicit JavaObject(std::string className) : m_className(std::move(className)) {}
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& ClassName() const { return m_className; }

    // Raises JavaException for a method the class does not have.
    JavaValue Call(const std::string& method, std::vector<JavaValue> args = {});

    std::vector<JavaCall> Calls() const;
    size_t CallCount(const std::string& method) const;
    void ClearCalls();

protected:
    using Method = std::function<JavaValue(const std::vector<JavaValue>& args)>;
    void Define(const std::string& name, Method method);

private:
    std::string m_className;
    mutable std::mutex m_mutex;
    std::map<std::string, Method> m_methods;
    std::vector<JavaCall> m_calls;
};

// Argument helpers for method bodies; a wrong kind raises JavaException.
const std::string& StringArg(const std::vector<JavaValue>& args, size_t index, const std::string& method);

}  // namespace android
