/*
 * Asks the current Android activity about permissions and turns its replies into booleans. Type
 * numbers are first mapped to Android permission names. A request has two halves: it parks its
 * callback in one static slot, and the system's later answer takes the callback out and runs it.
 */
#include "services/Permission.h"

#include <stdexcept>
#include <vector>

#include "platform/android/JavaBridge.h"

namespace FrameWork {

namespace {

constexpr const char* kRead = "android.permission.READ_EXTERNAL_STORAGE";
constexpr const char* kWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
constexpr const char* kNotify = "android.permission.POST_NOTIFICATIONS";

bool AskActivity(const char* method, std::vector<android::JavaValue> args = {}) {
    auto activity = android::JavaBridge::CurrentActivity();
    if (!activity)
        throw std::runtime_error(std::string("Failed to call the activity '") + method +
                                 "': no current activity.");
    auto value = activity->Call(method, std::move(args));
    if (auto* b = std::get_if<bool>(&value)) return *b;
    // A null reply counts as no; any other reply that is not a boolean raises.
    if (android::IsNull(value)) return false;
    throw std::runtime_error(std::string("Failed to call the activity '") + method +
                             "': it did not return a boolean.");
}

bool Granted(const char* permission) {
    return AskActivity("checkSelfPermission", {std::string(permission)});
}

}  // namespace

bool Permission::CheckPermisson(int type) {
    switch (type) {
        case Storage:
            return Granted(kRead) && Granted(kWrite);
        case Notification:
            return Granted(kNotify);
        default:
            return true;
    }
}

void Permission::RequestPermisson(int type, std::function<void(bool)> callback) {
    std::string names;
    switch (type) {
        case Storage:
            // Both names travel as one text joined by a comma, not as two arguments.
            names = std::string(kRead) + "," + kWrite;
            break;
        case Notification:
            names = kNotify;
            break;
        default:
            if (callback) callback(true);
            return;
    }
    // Stored before the call, so that the answer finds it. There is a single slot: a second
    // request made before the answer replaces the first callback.
    s_pending = std::move(callback);
    AskActivity("requestPermissions", {names});
}

void Permission::OnRequestPermissionsResult(bool granted) {
    // The slot is emptied before the callback runs, so a callback that makes a new request keeps
    // its own entry. An answer with nothing pending is ignored.
    auto callback = std::move(s_pending);
    s_pending = nullptr;
    if (callback) callback(granted);
}

bool Permission::shouldShowRequestPermissionRationale(int type) {
    if (type != Storage) return true;
    return AskActivity("shouldShowRequestPermissionRationale", {std::string(kWrite)});
}

bool Permission::ReadObbFileNeedPermissionTest(const std::string& filename) {
    return AskActivity("ReadObbFileNeedPermissionTest", {filename});
}

void Permission::GotoSetting() {
    auto activity = android::JavaBridge::CurrentActivity();
    if (!activity)
        throw std::runtime_error("Failed to call the activity 'GotoSetting': no current activity.");
    // The reply is not looked at, so unlike in AskActivity the Java method need not return a
    // boolean.
    activity->Call("GotoSetting");
}

}  // namespace FrameWork
