/*
 * Provides one shared stderr logger, created on first use, and a debug helper gated by a setting.
 */
#include "platform/lua/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "platform/lua/Settings.h"

namespace luab {

spdlog::logger& Log() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        // Creating a second logger under a registered name would make spdlog throw.
        if (auto existing = spdlog::get("luab")) return existing;
        auto created = spdlog::stderr_color_mt("luab");
        created->set_level(spdlog::level::debug);
        return created;
    }();
    return *logger;
}

void DebugLog(const std::string& text) {
    // Passing the text as an argument keeps braces in it from being parsed as a format.
    if (Settings::DebugLogging()) Log().debug("{}", text);
}

}  // namespace luab
