/*
 * Writes the game's kit calls to the Java journal and keeps one piece of state, the object name
 * from the latest GetConversionData. Deliver runs the other way: it looks that name up on the
 * current host, finds the AppsFlyerReceiver there, and the receiver passes the text to the
 * AppsFlyerConversionData on the same object. GetConversionData must therefore come before
 * Deliver, and Reset undoes it.
 */
#include "platform/kits/AppsFlyerKit.h"

#include <mutex>
#include <vector>

#include "platform/android/JavaJournal.h"
#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"

namespace kits {

namespace {

struct State {
    std::mutex mutex;
    std::string receiverName;
};

State& TheState() {
    static State state;
    return state;
}

void Record(const std::string& method, const std::vector<android::JavaValue>& args) {
    android::JavaJournal::Record(AppsFlyerKit::JournalName, 0, method, args);
}

}  // namespace

bool AppsFlyerReceiver::Deliver(const std::string& callback, const std::string& text) {
    if (IsDestroyed() || !Object()) return false;
    auto target = Object()->GetComponent<AppsFlyerConversionData>();
    if (!target) return false;
    if (callback == "onConversionDataSuccess")
        target->onConversionDataSuccess(text);
    else if (callback == "onConversionDataFail")
        target->onConversionDataFail(text);
    else if (callback == "onAppOpenAttribution")
        target->onAppOpenAttribution(text);
    else if (callback == "onAppOpenAttributionFailure")
        target->onAppOpenAttributionFailure(text);
    else
        return false;
    // True means that a known callback name met a target; an unknown name has already answered
    // false.
    return true;
}

void AppsFlyerKit::SetCustomerUserId(const std::string& id) {
    Record("setCustomerUserId", {id});
}

void AppsFlyerKit::InitSDK(const std::string& devKey, const std::string& appId, host::SceneObject* receiver) {
    // A null receiver is recorded as an empty JavaValue, so the entry keeps three arguments. The
    // receiver is not remembered for Deliver.
    Record("initSDK",
           {devKey, appId, receiver ? android::JavaValue(receiver->Name()) : android::JavaValue{}});
}

void AppsFlyerKit::SetHost(const std::string& hostPrefix, const std::string& hostName) {
    Record("setHost", {hostPrefix, hostName});
}

void AppsFlyerKit::StartSDK() {
    Record("startSDK", {});
}

void AppsFlyerKit::GetConversionData(const std::string& objectName) {
    Record("getConversionData", {objectName});
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.receiverName = objectName;
}

void AppsFlyerKit::SendEvent(const std::string& eventName, const std::map<std::string, std::string>& values) {
    // One flat list: the event name, then key and value in the map's key order, so {b=2, a=1} is
    // recorded as name, a, 1, b, 2.
    std::vector<android::JavaValue> args{eventName};
    for (const auto& [key, value] : values) {
        args.emplace_back(key);
        args.emplace_back(value);
    }
    Record("sendEvent", args);
}

bool AppsFlyerKit::Deliver(const std::string& callback, const std::string& text) {
    // This is a copy taken under the lock, which is free again before the callback runs, so the
    // callback may call GetConversionData or Reset without a deadlock.
    const std::string name = ReceiverName();
    auto* host = host::Host::CurrentOrNull();
    if (name.empty() || !host) return false;
    auto object = host->Find(name);
    if (!object) return false;
    auto receiver = object->GetComponent<AppsFlyerReceiver>();
    return receiver && receiver->Deliver(callback, text);
}

std::string AppsFlyerKit::ReceiverName() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.receiverName;
}

void AppsFlyerKit::Reset() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.receiverName.clear();
}

}  // namespace kits
