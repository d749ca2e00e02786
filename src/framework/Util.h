#pragma once
#include <string>

namespace FrameWork {

// The scripts' static toolbox. Only the error reports exist so far.
class Util {
public:
    // The non-fatal error report: sent to the crash reporter once the
    // analytics kit has come up, dropped before that. Main thread.
    static void LogFirebaseException(const std::string& text);
    // Receives every host error and exception (text, "\n", stack) from the
    // start-up's log hook. The analytics service it once fed is not used, so
    // it does nothing beyond recording the call on the host as
    // ("report", "ReportUMengError", text).
    static void ReportUMengError(const std::string& errorString);
};

}  // namespace FrameWork
