#pragma once
#include <memory>

#include <spdlog/logger.h>

namespace luab {

// The bridge's own logger ("luab"). Debug lines are written only while
// Settings::DebugLogging() is on; warnings and errors always.
spdlog::logger& Log();
void DebugLog(const std::string& text);

}  // namespace luab
