#include "platform/android/JavaObject.h"

#include "platform/android/JavaException.h"

namespace android {

JavaValue JavaObject::Call(const std::string& method, std::vector<JavaValue> args) {
    Method body;
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(JavaCall{method, args});
        auto it = m_methods.find(method);
        if (it == m_methods.end())
            throw JavaException("java.lang.NoSuchMethodError: no method '" + method + "' in class " +
                                m_className);
        body = it->second;
    }
    return body(args);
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

const std::string& StringArg(const std::vector<JavaValue>& args, size_t index, const std::string& method) {
    if (index >= args.size() || !std::holds_alternative<std::string>(args[index]))
        throw JavaException("java.lang.IllegalArgumentException: " + method +
                            " expects a String as argument " + std::to_string(index));
    return std::get<std::string>(args[index]);
}

}  // namespace android
