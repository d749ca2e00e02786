#pragma once
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "framework/LogerConfig.h"
#include "framework/LoggeTag.h"
#include "framework/LoggerLevel.h"

namespace spdlog::sinks {
class sink;
}

namespace FrameWork {

// The system's own logger, one spdlog logger per tag over one shared sink.
// It never writes to the host log: the start-up's log hook reports host
// errors as crashes, and what this logger carries is diagnostics only.
// Thread-safe. Format texts use positional fields ("{0}", "{1}", ...).
class LMDebuger {
public:
    enum class Kind { Info = 1, Warning = 2, Error = 3 };

    static void InitLogerConfig(const LogerConfig& config);
    // The settings in force (all tags and FULL until InitLogerConfig).
    static LogerConfig _Config();

    static void Log(std::string_view message, LoggeTag tag = LoggeTag::NONE) {
        Write(tag, Kind::Info, message);
    }
    static void LogWarning(std::string_view message, LoggeTag tag = LoggeTag::NONE) {
        Write(tag, Kind::Warning, message);
    }
    static void LogError(std::string_view message, LoggeTag tag = LoggeTag::NONE) {
        Write(tag, Kind::Error, message);
    }
    template <class... Args>
    static void LogFormat(LoggeTag tag, std::string_view format, const Args&... args) {
        if (Shows(tag, Kind::Info)) Write(tag, Kind::Info, Format(format, fmt::make_format_args(args...)));
    }
    template <class... Args>
    static void LogWarningFormat(LoggeTag tag, std::string_view format, const Args&... args) {
        if (Shows(tag, Kind::Warning))
            Write(tag, Kind::Warning, Format(format, fmt::make_format_args(args...)));
    }
    template <class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args) {
        if (Shows(LoggeTag::NONE, Kind::Error))
            Write(LoggeTag::NONE, Kind::Error, Format(format, fmt::make_format_args(args...)));
    }
    static void LogException(const std::exception& exception);
    static void LogException(const std::exception_ptr& exception);

    // Whether a line of this tag and kind passes the settings.
    static bool Shows(LoggeTag tag, Kind kind);
    // Where the lines go (standard error until replaced); null restores it.
    static void SetSink(std::shared_ptr<spdlog::sinks::sink> sink);

private:
    static void Write(LoggeTag tag, Kind kind, std::string_view message);
    // A format text that does not fit its arguments is logged as written.
    static std::string Format(std::string_view format, fmt::format_args args);
};

}  // namespace FrameWork
