/*
 * Journals the kit calls and queues their answers as closures in one mutex-guarded State. Init and
 * LogInWithReadPermissions queue an answer through Later, and Frame takes the whole queue and runs
 * it, so nothing is answered until frames are driven. SetInitialized and ScriptLogin change the
 * state at once, without waiting for a frame.
 */
#include "platform/kits/FacebookKit.h"

#include <mutex>

#include "platform/android/JavaJournal.h"

namespace kits {

namespace {

constexpr const char* JournalName = "FacebookKit";

struct State {
    std::mutex mutex;
    bool initialized = false;
    // An absent value means no response at all, which differs from this default: a response marked
    // cancelled.
    std::optional<FacebookLoginResult> login =
        FacebookLoginResult{"", true, "{\"cancelled\":true}", std::nullopt};
    std::vector<std::function<void()>> due;
};

State& TheState() {
    static State state;
    return state;
}

void Later(std::function<void()> answer) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.due.push_back(std::move(answer));
}

}  // namespace

bool FacebookKit::IsInitialized() {
    android::JavaJournal::Record(JournalName, 0, "IsInitialized", {});
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.initialized;
}

void FacebookKit::Init(std::function<void()> onInitComplete) {
    android::JavaJournal::Record(JournalName, 0, "Init", {});
    Later([onInitComplete = std::move(onInitComplete)] {
        {
            // Set before the callback, so that IsInitialized answers true inside it. The inner
            // scope frees the mutex first, since the callback may lock it again.
            auto& s = TheState();
            std::lock_guard lock(s.mutex);
            s.initialized = true;
        }
        if (onInitComplete) onInitComplete();
    });
}

void FacebookKit::LogOut() {
    android::JavaJournal::Record(JournalName, 0, "LogOut", {});
}

void FacebookKit::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                           LoginHandler handler) {
    android::JavaJournal::Record(JournalName, 0, "LogInWithReadPermissions",
                                 {android::JavaStringArray{permissions}});
    std::optional<FacebookLoginResult> result;
    {
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        // Copied at the call: a later ScriptLogin changes later log-ins, not this queued answer.
        result = s.login;
    }
    Later([handler = std::move(handler), result = std::move(result)] {
        // The pointer is into this closure's own copy, which Frame destroys after its batch, so a
        // handler that needs the result for longer must copy it.
        if (handler) handler(result ? &*result : nullptr);
    });
}

void FacebookKit::LogAppEvent(const std::string& name, std::optional<float> value,
                              const std::map<std::string, std::string>& parameters) {
    // An absent value still takes the second place as an empty JavaValue, so the parameter pairs
    // begin at the third argument.
    std::vector<android::JavaValue> args{name, value ? android::JavaValue(*value) : android::JavaValue{}};
    for (const auto& [k, v] : parameters) {
        args.emplace_back(k);
        args.emplace_back(v);
    }
    android::JavaJournal::Record(JournalName, 0, "LogAppEvent", args);
}

void FacebookKit::Frame() {
    std::vector<std::function<void()>> due;
    {
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        // The swap empties the queue and lets the answers run unlocked; Init's answer takes this
        // same mutex and would deadlock otherwise.
        due.swap(s.due);
    }
    // Answers that these post run at the next frame.
    for (auto& answer : due) answer();
}

void FacebookKit::SetInitialized(bool initialized) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.initialized = initialized;
}

void FacebookKit::ScriptLogin(std::optional<FacebookLoginResult> result) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.login = std::move(result);
}

void FacebookKit::Reset() {
    std::vector<std::function<void()>> dropped;
    auto& s = TheState();
    {
        std::lock_guard lock(s.mutex);
        s.initialized = false;
        // Keep this equal to the initial value in State, so that a reset kit behaves like a fresh
        // one.
        s.login = FacebookLoginResult{"", true, "{\"cancelled\":true}", std::nullopt};
        dropped.swap(s.due);
    }
    // Dropped outside the lock: a handler's captures may call back in.
}

}  // namespace kits
