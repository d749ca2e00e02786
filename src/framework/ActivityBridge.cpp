#include "framework/ActivityBridge.h"

#include <stdexcept>

#include "platform/android/JavaBridge.h"

namespace FrameWork {

namespace {

android::JavaValue CallActivity(const char* method, std::vector<android::JavaValue> args = {}) {
    auto activity = android::JavaBridge::CurrentActivity();
    if (!activity)
        throw std::runtime_error(std::string("Failed to call the activity '") + method +
                                 "': no current activity.");
    return activity->Call(method, std::move(args));
}

[[noreturn]] void WrongReturn(const char* method, const char* expected) {
    throw std::runtime_error(std::string("Failed to call the activity '") + method + "': it did not return " +
                             expected + ".");
}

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
    s_fetchObbCall = std::move(call);
    CallActivity("FetchObb");
}

void ActivityBridge::OnFetchObbResult(int code) {
    // Taken out first: one report per fetch, and the callback may fetch again.
    auto call = std::move(s_fetchObbCall);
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
    if (android::IsNull(value)) return {};
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    WrongReturn("getObbFilePath", "a String");
}

int64_t ActivityBridge::GetFreeDiskSpace() {
    auto value = CallActivity("GetFreeDiskSpace");
    if (auto* n = std::get_if<int64_t>(&value)) return *n;
    if (auto* n = std::get_if<int32_t>(&value)) return *n;
    WrongReturn("GetFreeDiskSpace", "a long");
}

}  // namespace FrameWork
