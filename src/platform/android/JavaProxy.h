#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaObject.h"

namespace android {

// One call of the Java side into a proxy: the method, its arguments and the
// declared parameter types, which keep overloads apart even for a null
// argument ("onComplete(QSKException, String)" against "(QSKException, Object)").
struct ProxyCall {
    std::string method;
    std::vector<JavaValue> args;
    std::vector<std::string> paramTypes;

    // "(<type>,<type>)", as journalled.
    std::string Signature() const;
};

// An object implementing a named Java interface over a C++ handler. The
// handler answers nothing for a method it does not know; the Java caller then
// gets JavaException ("java.lang.NoSuchMethodError").
class JavaProxy : public JavaObject {
public:
    using Handler = std::function<std::optional<JavaValue>(const ProxyCall& call)>;

    JavaProxy(std::string interfaceName, Handler handler);

    const std::string& InterfaceName() const { return ClassName(); }
    // What the fake Java side calls; journalled with the declared types.
    JavaValue Invoke(const ProxyCall& call);

private:
    Handler m_handler;
};

inline constexpr const char* RunnableInterface = "java.lang.Runnable";

// A "java.lang.Runnable" whose "run" calls the function.
std::shared_ptr<JavaProxy> MakeRunnable(std::function<void()> run);

// Calls a proxy held in a value; a null or non-proxy value raises
// JavaException ("java.lang.NullPointerException").
JavaValue InvokeProxy(const JavaValue& proxy, const ProxyCall& call);

}  // namespace android
