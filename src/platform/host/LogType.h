#pragma once
#include <string>

namespace host {

// Kinds of host log messages, as the log-message hook reports them.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

}  // namespace host
