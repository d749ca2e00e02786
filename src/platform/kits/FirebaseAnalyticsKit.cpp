/*
 * Journals analytics events and answers instance id requests from a mutex-guarded optional that
 * ScriptInstanceId sets. A request copies the id when it is made and posts the handler to the kit
 * thread with that copy, so a later ScriptInstanceId or Reset does not alter an answer already on
 * its way.
 */
#include "platform/kits/FirebaseAnalyticsKit.h"

#include <mutex>

#include "platform/android/JavaJournal.h"
#include "platform/android/JavaThreads.h"

namespace kits {

namespace {

struct State {
    std::mutex mutex;
    std::optional<std::string> instanceId = FirebaseAnalyticsKit::DefaultInstanceId;
};

State& TheState() {
    static State state;
    return state;
}

}  // namespace

void FirebaseAnalyticsKit::LogEvent(const std::string& name,
                                    const std::vector<FirebaseParameter>& parameters) {
    std::vector<android::JavaValue> args{name};
    for (const auto& p : parameters) {
        args.emplace_back(p.name);
        // The visit hands JavaValue the type the variant holds, string or double, so a number is
        // not turned into text first.
        std::visit([&args](const auto& v) { args.emplace_back(v); }, p.value);
    }
    android::JavaJournal::Record(JournalName, 0, "LogEvent", args);
}

void FirebaseAnalyticsKit::GetAnalyticsInstanceIdAsync(InstanceIdHandler handler) {
    android::JavaJournal::Record(JournalName, 0, "GetAnalyticsInstanceIdAsync", {});
    std::optional<std::string> answer;
    {
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        answer = s.instanceId;
    }
    android::JavaThreads::Post(android::JavaThreads::Which::Kit,
                               [handler = std::move(handler), answer = std::move(answer)] {
                                   if (handler) handler(answer);
                               });
}

void FirebaseAnalyticsKit::ScriptInstanceId(std::optional<std::string> instanceId) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.instanceId = std::move(instanceId);
}

void FirebaseAnalyticsKit::Reset() {
    // The lock is taken inside ScriptInstanceId; holding the mutex here as well would deadlock.
    ScriptInstanceId(DefaultInstanceId);
}

}  // namespace kits
