/*
 * Filters log lines by tag mask and level, then hands those that pass to one of eight spdlog
 * loggers sharing a single sink. Mask and level sit in two atomics, so a line that is filtered out
 * takes no lock. Write picks the logger by tag under a shared lock, and SetSink rebuilds the whole
 * set under an exclusive one. The exception overloads end in Write too, as untagged errors, so the
 * same filter applies to them.
 */
#include "framework/LMDebuger.h"

#include <array>
#include <atomic>
#include <mutex>
#include <shared_mutex>

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace FrameWork {

namespace {

// The order is fixed by the tag bits: entry i names the tag with value 1 << i, so "Audio" (16) has
// to stay at index 4.
constexpr std::array<const char*, 6> kTagNames = {"NET", "SDK", "FRAMEWORK", "GameInfo", "Audio", "EDITOR"};
// Slots 0 to 5 belong to the single tags, 6 to All and 7 to untagged lines, which is why the
// logger array holds two more than the names.
constexpr size_t kAll = kTagNames.size();
constexpr size_t kUntagged = kTagNames.size() + 1;

struct LoggerSet {
    std::shared_mutex mutex;  // shared while writing, exclusive while the sink changes
    std::array<std::shared_ptr<spdlog::logger>, kTagNames.size() + 2> loggers;

    void Build(std::shared_ptr<spdlog::sinks::sink> sink) {
        for (size_t i = 0; i < loggers.size(); ++i) {
            const char* name = i < kAll ? kTagNames[i] : (i == kAll ? "All" : "Lumara");
            loggers[i] = std::make_shared<spdlog::logger>(name, sink);
            // spdlog starts a logger at info level; trace lets everything through, leaving the
            // choice to Shows.
            loggers[i]->set_level(spdlog::level::trace);
            // The pattern lands on the shared sink and replaces whatever pattern it had; %n still
            // prints the name of the logger in use.
            loggers[i]->set_pattern("[%H:%M:%S.%e] [%n] [%l] %v");
        }
    }
    LoggerSet() { Build(std::make_shared<spdlog::sinks::stderr_sink_mt>()); }
};

LoggerSet& Set() {
    static LoggerSet set;
    return set;
}

std::atomic<int32_t> g_tagMask{static_cast<int32_t>(LoggeTag::All)};
std::atomic<int32_t> g_level{static_cast<int32_t>(LoggerLevel::FULL)};

// A line goes to the logger of its lowest tag bit, so mixed tags still say
// where they came from.
size_t LoggerIndex(LoggeTag tag) {
    auto bits = static_cast<uint32_t>(tag);
    if (bits == 0) return kUntagged;
    // All is -1 and has every bit set, so without this test the loop would stop at bit 0 and label
    // the line NET.
    if (tag == LoggeTag::All) return kAll;
    // FRAMEWORK | Audio is 20, bits 2 and 4, and gives index 2. A value with bits above EDITOR
    // only, such as 64, falls through to the All logger.
    for (size_t i = 0; i < kTagNames.size(); ++i)
        if (bits & (1u << i)) return i;
    return kAll;
}

}  // namespace

void LMDebuger::InitLogerConfig(const LogerConfig& config) {
    g_tagMask.store(config.tag, std::memory_order_relaxed);
    g_level.store(static_cast<int32_t>(config.level), std::memory_order_relaxed);
}

LogerConfig LMDebuger::_Config() {
    LogerConfig config;
    config.tag = g_tagMask.load(std::memory_order_relaxed);
    config.level = static_cast<LoggerLevel>(g_level.load(std::memory_order_relaxed));
    return config;
}

bool LMDebuger::Shows(LoggeTag tag, Kind kind) {
    int32_t mask = g_tagMask.load(std::memory_order_relaxed);
    int32_t level = g_level.load(std::memory_order_relaxed);
    if (level <= static_cast<int32_t>(LoggerLevel::NONE)) return false;
    // An untagged line shares no bit with any mask, so it shows as long as some tag is enabled.
    bool tagShown = tag == LoggeTag::NONE ? mask != 0 : (mask & static_cast<int32_t>(tag)) != 0;
    if (!tagShown) return false;
    // At Warnning (2) an Info line (1) is dropped and an Error (3) passes. FULL (4) is higher than
    // each kind, so the comparison alone would hide everything.
    return level >= static_cast<int32_t>(LoggerLevel::FULL) || static_cast<int32_t>(kind) >= level;
}

void LMDebuger::SetSink(std::shared_ptr<spdlog::sinks::sink> sink) {
    if (!sink) sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto& set = Set();
    // Waits for writers to finish, because Build replaces the logger pointers that Write uses by
    // reference.
    std::unique_lock lock(set.mutex);
    set.Build(std::move(sink));
}

void LMDebuger::Write(LoggeTag tag, Kind kind, std::string_view message) {
    if (!Shows(tag, kind)) return;
    auto& set = Set();
    std::shared_lock lock(set.mutex);
    auto& logger = set.loggers[LoggerIndex(tag)];
    switch (kind) {
        case Kind::Info:
            logger->info(message);
            break;
        case Kind::Warning:
            logger->warn(message);
            break;
        case Kind::Error:
            logger->error(message);
            break;
    }
}

std::string LMDebuger::Format(std::string_view format, fmt::format_args args) {
    try {
        return fmt::vformat(format, args);
    } catch (const fmt::format_error&) {
        return std::string(format);
    }
}

void LMDebuger::LogException(const std::exception& exception) {
    Write(LoggeTag::NONE, Kind::Error, std::string("exception: ") + exception.what());
}

void LMDebuger::LogException(const std::exception_ptr& exception) {
    // Rethrowing a null exception_ptr is undefined behaviour, so it is dropped here.
    if (!exception) return;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        LogException(e);
    } catch (...) {
        Write(LoggeTag::NONE, Kind::Error, "exception: unknown");
    }
}

}  // namespace FrameWork
