#pragma once
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kits {

// One typed event parameter: a text or a floating-point value.
struct FirebaseParameter {
    std::string name;
    std::variant<std::string, double> value;
};

// A stand-in for the analytics kit: events journalled (class
// "FirebaseAnalytics", method "LogEvent" with name, then parameter name and
// value pairs), and the analytics instance id answered on a kit thread, or
// failing (no id) when a test says so.
class FirebaseAnalyticsKit {
public:
    static constexpr const char* JournalName = "FirebaseAnalytics";
    static constexpr const char* DefaultInstanceId = "fa-instance-0001";

    using InstanceIdHandler = std::function<void(std::optional<std::string> instanceId)>;

    static void LogEvent(const std::string& name, const std::vector<FirebaseParameter>& parameters = {});
    // The answer arrives on a kit thread, never inside the call.
    static void GetAnalyticsInstanceIdAsync(InstanceIdHandler handler);

    // What the next id requests answer; none makes them fail.
    static void ScriptInstanceId(std::optional<std::string> instanceId);
    static void Reset();
};

}  // namespace kits
