/*
 * Keeps open stages on a stack, so nested ones close innermost first, and logs their elapsed
 * milliseconds.
 */
#include "framework/TimeSnapShot.h"

#include <chrono>

#include "framework/LMDebuger.h"

namespace FrameWork {

namespace {

// Seconds counted from the first call of this function; End relies only on differences.
float Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void TimeSnapShot::SnapShot(const std::string& msg) {
    _Track.push(TimeKey{Now(), msg});
}

void TimeSnapShot::End() {
    if (_Track.empty()) return;
    TimeKey key = std::move(_Track.top());
    _Track.pop();
    LMDebuger::LogFormat(LoggeTag::FRAMEWORK, "{0}: {1:.1f} ms", key.msg, (Now() - key.time) * 1000.0f);
}

}  // namespace FrameWork
