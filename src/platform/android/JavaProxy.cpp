/*
 * Routes calls from the Java side into a C++ handler, with two helpers to make a Runnable and to
 * call a proxy held in a value. Invoke journals the call first, then asks the handler, and turns a
 * missing answer into an exception.
 */
#include "platform/android/JavaProxy.h"

#include "platform/android/JavaException.h"
#include "platform/android/JavaJournal.h"

namespace android {

std::string ProxyCall::Signature() const {
    std::string s = "(";
    for (size_t i = 0; i < paramTypes.size(); ++i) {
        // Types "int" and "String" give "(int,String)"; no types give "()".
        if (i) s += ',';
        s += paramTypes[i];
    }
    return s + ")";
}

JavaProxy::JavaProxy(std::string interfaceName, Handler handler)
    : JavaObject(std::move(interfaceName)), m_handler(std::move(handler)) {}

JavaValue JavaProxy::Invoke(const ProxyCall& call) {
    // Invoke does not pass through JavaObject::Call, so the proxy's own Calls() does not list it.
    JavaJournal::Record(ClassName(), Id(), call.method, call.args, call.Signature());
    std::optional<JavaValue> answer = m_handler ? m_handler(call) : std::nullopt;
    if (!answer)
        throw JavaException("java.lang.NoSuchMethodError",
                            "no method '" + call.method + call.Signature() + "' in proxy of " + ClassName());
    return *answer;
}

std::shared_ptr<JavaProxy> MakeRunnable(std::function<void()> run) {
    return std::make_shared<JavaProxy>(
        RunnableInterface, [run = std::move(run)](const ProxyCall& call) -> std::optional<JavaValue> {
            if (call.method != "run") return std::nullopt;
            run();
            // A null value is an answer, as for a void method; nullopt would raise
            // NoSuchMethodError.
            return JavaValue{};
        });
}

JavaValue InvokeProxy(const JavaValue& proxy, const ProxyCall& call) {
    auto proxyObject = std::dynamic_pointer_cast<JavaProxy>(ObjectOf(proxy));
    if (!proxyObject)
        throw JavaException("java.lang.NullPointerException", "no proxy to call '" + call.method + "' on");
    return proxyObject->Invoke(call);
}

}  // namespace android
