#pragma once
#include <optional>
#include <string>
#include <utility>

#include "platform/android/JavaProxy.h"

// The base of every listener adapter: one kit listener interface answered
// over one callback. The kit calls it on a thread of its own; each adapter
// says what it captures there and posts the rest to the main thread. The
// closure it posts holds a copy of the callback, never the adapter, which
// lives only as long as the kit keeps it.
template <class Callback>
class KivoListenerAdapter : public android::JavaProxy {
public:
    using CallbackType = Callback;

    KivoListenerAdapter(std::string interfaceName, Callback callback)
        : android::JavaProxy(std::move(interfaceName),
                             [this](const android::ProxyCall& call) { return Answer(call); }),
          m_callback(std::move(callback)) {}

    const Callback m_callback;

protected:
    // Nothing for a method the interface does not have.
    virtual std::optional<android::JavaValue> Answer(const android::ProxyCall& call) = 0;

    static android::JavaValue Arg(const android::ProxyCall& call, size_t index) {
        return index < call.args.size() ? call.args[index] : android::JavaValue{};
    }
    // Whether the kit called the overload whose argument at index is a String.
    static bool IsStringForm(const android::ProxyCall& call, size_t index) {
        if (index < call.paramTypes.size()) return call.paramTypes[index] == "java.lang.String";
        return index < call.args.size() && std::holds_alternative<std::string>(call.args[index]);
    }
};
