#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/android/JavaProxy.h"
#include "platform/android/JavaValue.h"

// Readers of the arguments the kit hands a listener proxy. The kit's side is
// outside our control: a missing argument or one of another kind reads as
// null, empty text, false or 0 rather than failing the notice.
namespace KivoProxyArgs {

inline android::JavaValue Arg(const android::ProxyCall& call, size_t index) {
    return index < call.args.size() ? call.args[index] : android::JavaValue{};
}

inline std::optional<std::string> OptionalText(const android::ProxyCall& call, size_t index) {
    if (index >= call.args.size()) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&call.args[index])) return *text;
    return std::nullopt;
}

inline std::string Text(const android::ProxyCall& call, size_t index) {
    return OptionalText(call, index).value_or(std::string());
}

inline bool Flag(const android::ProxyCall& call, size_t index) {
    if (index >= call.args.size()) return false;
    if (auto* flag = std::get_if<bool>(&call.args[index])) return *flag;
    return false;
}

inline int32_t Int(const android::ProxyCall& call, size_t index) {
    if (index >= call.args.size()) return 0;
    if (auto* n = std::get_if<int32_t>(&call.args[index])) return *n;
    if (auto* n = std::get_if<int64_t>(&call.args[index])) return static_cast<int32_t>(*n);
    return 0;
}

// A proxy whose handler takes each notice it knows and answers void; others
// are left to the Java side's "no such method".
template <class F>
std::shared_ptr<android::JavaProxy> MakeProxy(const std::string& interfaceName, F handle) {
    return std::make_shared<android::JavaProxy>(
        interfaceName, [handle](const android::ProxyCall& call) -> std::optional<android::JavaValue> {
            if (!handle(call)) return std::nullopt;
            return android::JavaValue{};
        });
}

}  // namespace KivoProxyArgs
