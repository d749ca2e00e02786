#pragma once
#include <chrono>
#include <functional>
#include <string>

namespace android {

// The Java side's named threads: the kit's threads ("kit-1" .. "kit-4"), the
// UI thread ("ui", serving "runOnUiThread") and the plug-in thread ("plugin").
// Each runs its work in order of due time, then of posting. Started on first
// use; Shutdown joins them and drops what is pending.
class JavaThreads {
public:
    enum class Which { Kit, Ui, Plugin };
    static constexpr int KitThreadCount = 4;

    // kitIndex picks one of the kit threads (taken modulo their number).
    static void Post(Which thread, std::function<void()> work,
                     std::chrono::milliseconds delay = std::chrono::milliseconds(0), int kitIndex = 0);
    // Returns once every posted piece of work (delayed ones included, and what
    // those post in turn) has run; false when the timeout passed first.
    static bool WaitIdle(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    static void Shutdown();
    static std::string Label(Which thread, int kitIndex = 0);
};

}  // namespace android
