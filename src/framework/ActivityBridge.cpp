/*
 * Carries calls from native code to the Android activity and brings its answers back. The file,
 * disk and archive calls go through CallActivity and raise on a missing activity or an unexpected
 * return type, while the activity and Play services queries log failures and answer empty or
 * false. Results that come later use stored callbacks: one for the archive fetch, and two for the
 * listener proxy, whose answers are posted to the main thread before a callback runs.
 */
#include "framework/ActivityBridge.h"

#include <stdexcept>

#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/android/JavaProxy.h"

namespace FrameWork {

namespace {

// Uses the activity registered with JavaBridge, whereas currentActivity below reads the player
// class's static field.
android::JavaValue CallActivity(const char* method, std::vector<android::JavaValue> args = {}) {
    auto activity = android::JavaBridge::CurrentActivity();
    if (!activity)
        throw std::runtime_error(std::string("Failed to call the activity '") + method +
                                 "': no current activity.");
    return activity->Call(method, std::move(args));
}

// Being noreturn, it can stand as the last statement of functions that must return a value.
[[noreturn]] void WrongReturn(const char* method, const char* expected) {
    throw std::runtime_error(std::string("Failed to call the activity '") + method + "': it did not return " +
                             expected + ".");
}

// Keeps a missing file apart from an empty one: null gives nullopt, an empty array gives an empty
// string.
std::optional<std::string> BytesOrNull(const char* method, const android::JavaValue& value) {
    if (android::IsNull(value)) return std::nullopt;
    if (auto* bytes = std::get_if<android::JavaBytes>(&value)) return bytes->data;
    WrongReturn(method, "a byte array");
}

}  // namespace

bool ActivityBridge::CheckObbExit() {
    auto value = CallActivity("CheckObbExit");
    if (auto* b = std::get_if<bool>(&value)) return *b;
    WrongReturn("CheckObbExit", "a boolean");
}

void ActivityBridge::FetchObb(ActivityListener::Listener4 call) {
    // Stored before the Java call, so that a result arriving early finds it. A second fetch
    // replaces a callback that is still waiting.
    s_fetchObbCall = std::move(call);
    CallActivity("FetchObb");
}

void ActivityBridge::OnFetchObbResult(int code) {
    // Taken out first: one report per fetch, and the callback may fetch again.
    auto call = std::move(s_fetchObbCall);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly to keep a
    // second report from calling it again.
    s_fetchObbCall = nullptr;
    if (call) call(code);
}

std::optional<std::string> ActivityBridge::ReadStreamFile(const std::string& path) {
    return BytesOrNull("ReadFile", CallActivity("ReadFile", {path}));
}

std::optional<std::string> ActivityBridge::ReadObbStreamFile(const std::string& path) {
    return BytesOrNull("ReadFileFromZip", CallActivity("ReadFileFromZip", {path}));
}

std::string ActivityBridge::GetObbFilePath() {
    auto value = CallActivity("getObbFilePath");
    // A null path becomes an empty string, so callers can't tell the two apart.
    if (android::IsNull(value)) return {};
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    WrongReturn("getObbFilePath", "a String");
}

int64_t ActivityBridge::GetFreeDiskSpace() {
    auto value = CallActivity("GetFreeDiskSpace");
    if (auto* n = std::get_if<int64_t>(&value)) return *n;
    // A Java int is accepted as well and widened to 64 bits.
    if (auto* n = std::get_if<int32_t>(&value)) return *n;
    WrongReturn("GetFreeDiskSpace", "a long");
}

android::JavaRef ActivityBridge::currentActivity() {
    try {
        auto value = android::JavaBridge::GetStaticField(android::PlayerClassName, "currentActivity",
                                                         android::JavaType::Object);
        if (auto* ref = std::get_if<android::JavaRef>(&value)) return *ref;
    } catch (const std::exception& e) {
        LMDebuger::LogError(std::string("Failed to find the current activity: ") + e.what() + ".");
    }
    return {};
}

android::JavaRef ActivityBridge::getApplication() {
    auto activity = currentActivity();
    if (!activity) return {};
    return KivoObject(KivoCall::Method(activity, "getApplication", android::JavaType::Object)).GetObject();
}

// Accepts either a boolean or an integer status. No activity, a failed call or another return type
// all count as unavailable.
bool ActivityBridge::isGooglePlayServicesAvailable() {
    auto activity = currentActivity();
    if (!activity) return false;
    try {
        auto value = activity->Call("isGooglePlayServicesAvailable");
        if (auto* b = std::get_if<bool>(&value)) return *b;
        // The Play services' own status code: 0 is success.
        if (auto* code = std::get_if<int32_t>(&value)) return *code == 0;
    } catch (const std::exception& e) {
        LMDebuger::LogError(std::string("Failed to call 'isGooglePlayServicesAvailable': ") + e.what() + ".");
    }
    return false;
}

void ActivityBridge::SetMainThreadPost(MainThreadPost post) {
    std::lock_guard lock(s_listenerMutex);
    s_post = std::move(post);
}

void ActivityBridge::setActivityListener(ActivityListener::Listener2 listener2,
                                         ActivityListener::Listener3 listener3) {
    {
        std::lock_guard lock(s_listenerMutex);
        s_listener2 = std::move(listener2);
        s_listener3 = std::move(listener3);
    }
    // Looks the post function up at each answer, so one set after the listener was installed is
    // still used. It is copied under the lock and called outside it, because the mutex is not
    // recursive and the poster might come back to this class.
    auto post = [](std::function<void()> action) {
        MainThreadPost poster;
        {
            std::lock_guard lock(s_listenerMutex);
            poster = s_post;
        }
        if (poster) poster(std::move(action));
    };
    auto proxy = std::make_shared<android::JavaProxy>(
        ActivityListenerInterface,
        [post](const android::ProxyCall& call) -> std::optional<android::JavaValue> {
            if (call.method == "onActivityResult" && call.args.size() == 3) {
                const auto* request = std::get_if<int32_t>(&call.args[0]);
                const auto* result = std::get_if<int32_t>(&call.args[1]);
                // An argument that is not an int is passed on as 0 instead of dropping the whole
                // result.
                const int requestCode = request ? *request : 0;
                const int resultCode = result ? *result : 0;
                KivoObject intent(call.args[2]);
                // The action captures the values and the intent by copy, since it may run after
                // the proxy call has returned. The listener is fetched only when the action runs,
                // and called with the lock released so that it may install new listeners itself.
                post([requestCode, resultCode, intent] {
                    ActivityListener::Listener2 listener;
                    {
                        std::lock_guard lock(s_listenerMutex);
                        listener = s_listener2;
                    }
                    if (listener) listener(requestCode, resultCode, intent);
                });
                // An empty value marks the call as handled, unlike the nullopt below for methods
                // or argument counts not matched here.
                return android::JavaValue{};
            }
            if (call.method == "onNewIntent" && call.args.size() == 1) {
                KivoObject intent(call.args[0]);
                post([intent] {
                    ActivityListener::Listener3 listener;
                    {
                        std::lock_guard lock(s_listenerMutex);
                        listener = s_listener3;
                    }
                    if (listener) listener(intent);
                });
                return android::JavaValue{};
            }
            return std::nullopt;
        });
    auto activity = currentActivity();
    // The callbacks stored above stay in place, but no proxy is handed over, so
    // setActivityListener has to be called again once there is an activity.
    if (!activity) {
        LMDebuger::Log("No activity to hand the activity listener to.");
        return;
    }
    KivoCall::Method(activity, "setActivityListener", android::JavaType::Void, {android::Ref(proxy)});
}

}  // namespace FrameWork
