#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/android/JavaProxy.h"
#include "platform/android/JavaValue.h"

namespace kits {

using android::JavaValue;

// Where a scripted answer reaches its proxy: at once on the calling thread,
// or later on one of the Java side's threads.
enum class Where { Now, Kit, Ui, Plugin };

// One call into the proxy argument of an entry point: the method, its
// arguments and their declared parameter types (which pick the overload).
struct ProxyCallSpec {
    std::string method;
    std::vector<JavaValue> args;
    std::vector<std::string> paramTypes;
};

// What one kit entry point answers: a value (or one computed from the
// arguments), a thrown Java exception, or calls into its proxy argument,
// delivered at once, on a thread after a delay, held until released, or
// more than once.
struct Answer {
    std::optional<JavaValue> value;
    std::function<JavaValue(const std::vector<JavaValue>& args)> compute;
    std::optional<std::pair<std::string, std::string>> thrown;  // class name, message
    std::vector<ProxyCallSpec> calls;
    Where where = Where::Now;
    std::chrono::milliseconds delay{0};
    int kitThread = 0;
    bool held = false;
    int times = 1;

    static Answer Value(JavaValue value);
    static Answer Throw(std::string className, std::string message);
    static Answer Call(std::string method, std::vector<JavaValue> args, std::vector<std::string> paramTypes);
    Answer& Then(std::string method, std::vector<JavaValue> args, std::vector<std::string> paramTypes);
    Answer& On(Where thread, std::chrono::milliseconds after = std::chrono::milliseconds(0));
    Answer& Held();
    Answer& Times(int count);
};

// The publisher kit and the app's plug-in classes in place of the real ones:
// every catalogue class registered with the Java bridge, each member
// answering as scripted, else as the defaults for unscripted runs say, else
// with an empty answer of its kind. Every call lands in the Java journal.
// Nothing here writes a log line: arguments carry tokens and keys.
class KitFake {
public:
    // Registers every kit class and installs the defaults; again after
    // Reset. Safe to call more than once.
    static void Install();
    // Drops scripts, held answers and kit state, and joins the Java
    // threads; the defaults stay.
    static void Reset();

    // Replaces the answer of one entry point (a static or instance method of
    // the class) for every object of the class.
    static void Script(const std::string& className, const std::string& method, Answer answer);
    static void Unscript(const std::string& className, const std::string& method);
    // Sends the held deliveries of one entry point (or of all) on their way;
    // answers how many were released.
    static size_t Release(const std::string& className, const std::string& method);
    static size_t ReleaseAll();
    static size_t HeldCount();

    // The game id the kit was last reset to or given by a provider.
    static std::string GameId();
};

// Objects for proxy arguments and scripted answers.
struct ExceptionFields {
    std::string code;
    std::string readableCode;
    std::optional<std::string> underlyingCode;  // no underlying exception when absent
    std::string underlyingBaseErrorCode;
};
JavaValue MakeException(const ExceptionFields& fields);
// An exception object that reports none (the kit's success answer).
JavaValue MakeNoException();

struct SessionFields {
    std::string userId;
    std::string accessKey;
    bool hasBind = false;
    bool expired = false;
    std::string thirdPlatformId;
    std::string thirdPlatformAccessKey;
    std::string loginType = "GUEST";  // a constant of the login-type enum
};
JavaValue MakeSession(const SessionFields& fields);
JavaValue MakeAppConfig(const std::string& rawText);
JavaValue MakeTime(int64_t timestamp);
// A list holding the values in order (nulls included).
JavaValue MakeList(const std::vector<JavaValue>& items);
// A new object of a catalogue class, answering the catalogue's defaults.
JavaValue NewKitObject(const std::string& className);
// Raises JavaException for an unknown class or constant.
JavaValue EnumConstant(const std::string& className, const std::string& name);

// The fixed answers of the defaults.
inline constexpr int64_t DefaultTimestamp = 1767225600;
inline constexpr const char* DefaultGuestUserId = "100000001";
inline constexpr const char* DefaultGuestAccessKey = "guest-access-key-0001";

}  // namespace kits
