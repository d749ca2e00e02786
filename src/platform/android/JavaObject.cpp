/*
 * Runs named C++ functions as the methods of a pretend Java object and records what was called.
 * Define and DefineField fill the object's own tables, Script lays a replacement over a method,
 * and Call looks through both and runs what it finds. One mutex guards the tables and the call
 * list, but Call does not hold it while a body runs. The argument helpers at the end serve such
 * bodies.
 */
#include "platform/android/JavaObject.h"

#include <atomic>

#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"

namespace android {

namespace {

// Counts up from 1, which leaves 0 free for the journal's static members; the atomic keeps ids
// distinct when threads create objects together.
uint64_t NextId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace

JavaObject::JavaObject(std::string className) : m_className(std::move(className)), m_id(NextId()) {}

JavaValue JavaObject::Call(const std::string& method, std::vector<JavaValue> args) {
    return Call(method, std::move(args), std::string());
}

JavaValue JavaObject::Call(const std::string& method, std::vector<JavaValue> args,
                           const std::string& signature) {
    // The body is copied out under the lock and run after it is released, so it may call back into
    // this object without a deadlock on the non-recursive mutex.
    Method body;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(JavaCall{method, args});
        auto scripted = m_scripts.find(method);
        if (scripted != m_scripts.end()) {
            body = scripted->second;
        } else {
            auto it = m_methods.find(method);
            if (it != m_methods.end()) body = it->second;
        }
    }
    JavaJournal::Record(m_className, m_id, method, args, signature);
    // Also reached when an empty Method was scripted or defined. The call is in both records by
    // now, so a failed call still counts.
    if (!body)
        throw JavaException("java.lang.NoSuchMethodError",
                            "no method '" + method + "' in class " + m_className);
    return body(args);
}

JavaValue JavaObject::GetField(const std::string& name) {
    // Journalled before the lookup, so a read of an unknown field leaves an entry too; field reads
    // are not added to Calls().
    JavaJournal::Record(m_className, m_id, name, {});
    std::lock_guard lock(m_mutex);
    auto it = m_fields.find(name);
    if (it == m_fields.end())
        throw JavaException("java.lang.NoSuchFieldError", "no field '" + name + "' in class " + m_className);
    return it->second;
}

void JavaObject::Script(const std::string& method, Method answer) {
    std::lock_guard lock(m_mutex);
    m_scripts[method] = std::move(answer);
}

void JavaObject::Unscript(const std::string& method) {
    std::lock_guard lock(m_mutex);
    m_scripts.erase(method);
}

bool JavaObject::HasMethod(const std::string& method) const {
    std::lock_guard lock(m_mutex);
    return m_scripts.count(method) > 0 || m_methods.count(method) > 0;
}

std::vector<JavaCall> JavaObject::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

size_t JavaObject::CallCount(const std::string& method) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& call : m_calls)
        if (call.method == method) ++n;
    return n;
}

void JavaObject::ClearCalls() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

void JavaObject::Define(const std::string& name, Method method) {
    std::lock_guard lock(m_mutex);
    m_methods[name] = std::move(method);
}

void JavaObject::DefineField(const std::string& name, JavaValue value) {
    std::lock_guard lock(m_mutex);
    m_fields[name] = std::move(value);
}

const std::string& StringArg(const std::vector<JavaValue>& args, size_t index, const std::string& method) {
    if (index >= args.size() || !std::holds_alternative<std::string>(args[index]))
        throw JavaException("java.lang.IllegalArgumentException: " + method +
                            " expects a String as argument " + std::to_string(index));
    return std::get<std::string>(args[index]);
}

int32_t IntArg(const std::vector<JavaValue>& args, size_t index, const std::string& method) {
    // No conversion is made: a long or a boolean is another alternative and raises.
    if (index >= args.size() || !std::holds_alternative<int32_t>(args[index]))
        throw JavaException("java.lang.IllegalArgumentException",
                            method + " expects an int as argument " + std::to_string(index));
    return std::get<int32_t>(args[index]);
}

std::shared_ptr<JavaObject> ObjectArg(const std::vector<JavaValue>& args, size_t index,
                                      const std::string& method) {
    // Accepts both kinds of null. An index past the end is not null and falls through to the
    // exception.
    if (index < args.size() && IsNull(args[index])) return nullptr;
    if (index >= args.size() || !std::holds_alternative<JavaRef>(args[index]))
        throw JavaException("java.lang.IllegalArgumentException",
                            method + " expects an object as argument " + std::to_string(index));
    return std::get<JavaRef>(args[index]).object;
}

}  // namespace android
