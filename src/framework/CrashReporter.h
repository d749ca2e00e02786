#pragma once
#include <string>

namespace FrameWork {

// The crash reporter's client as this build has it: no reporting service is
// linked, so a non-fatal report is recorded on the host as
// ("crashreporter", "LogException", message) and goes nowhere else.
class CrashReporter {
public:
    static void LogException(const std::string& message);
};

}  // namespace FrameWork
