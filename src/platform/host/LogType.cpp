/*
 * Maps each log kind to its fixed display text.
 */
#include "platform/host/LogType.h"

namespace host {

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    // Reached when the value matches no enumerator, such as an integer cast to LogType.
    return "Log";
}

}  // namespace host
