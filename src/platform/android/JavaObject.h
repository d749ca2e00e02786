#pragma once
#include <cstdint>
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
// recorded before it runs (on the object and in the journal) so tests can
// check what native code asked. Calls may come from any thread.
class JavaObject {
public:
    using Method = std::function<JavaValue(const std::vector<JavaValue>& args)>;

    explicit JavaObject(std::string className);
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    const std::string& ClassName() const { return m_className; }
    // Unique per process, never 0.
    uint64_t Id() const { return m_id; }

    // Raises JavaException for a method the class does not have. The
    // signature, when the caller states one, is journalled with the call.
    JavaValue Call(const std::string& method, std::vector<JavaValue> args = {});
    JavaValue Call(const std::string& method, std::vector<JavaValue> args, const std::string& signature);
    // Raises JavaException ("java.lang.NoSuchFieldError") for an unknown field.
    JavaValue GetField(const std::string& name);

    // A test's answer for a method: it takes the place of the object's own
    // body (and may add a method the object does not have) until unscripted.
    void Script(const std::string& method, Method answer);
    void Unscript(const std::string& method);
    bool HasMethod(const std::string& method) const;

    std::vector<JavaCall> Calls() const;
    size_t CallCount(const std::string& method) const;
    void ClearCalls();

    void Define(const std::string& name, Method method);
    void DefineField(const std::string& name, JavaValue value);

private:
    std::string m_className;
    uint64_t m_id;
    mutable std::mutex m_mutex;
    std::map<std::string, Method> m_methods;
    std::map<std::string, Method> m_scripts;
    std::map<std::string, JavaValue> m_fields;
    std::vector<JavaCall> m_calls;
};

// Argument helpers for method bodies; a wrong kind raises JavaException.
const std::string& StringArg(const std::vector<JavaValue>& args, size_t index, const std::string& method);
int32_t IntArg(const std::vector<JavaValue>& args, size_t index, const std::string& method);
// Null when the argument is a null reference; raises for a non-object.
std::shared_ptr<JavaObject> ObjectArg(const std::vector<JavaValue>& args, size_t index,
                                      const std::string& method);

}  // namespace android
