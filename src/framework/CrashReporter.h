#pragma once
#include <atomic>
#include <string>

namespace FrameWork {

// The crash reporter's client as this build has it: no reporting service is
// linked, so a non-fatal report is recorded on the host as
// ("crashreporter", "LogException", message) and goes nowhere else.
class CrashReporter {
public:
    static void LogException(const std::string& message);

    // Whether the reporting service has started. The analytics kit sets it
    // when it initialises; framework code asks here rather than asking the
    // kit, which sits in a library above it.
    static void SetReady(bool ready) { s_ready.store(ready); }
    static bool IsReady() { return s_ready.load(); }

private:
    static inline std::atomic<bool> s_ready{false};
};

}  // namespace FrameWork
