#pragma once
#include <stack>
#include <string>

namespace FrameWork {

// Brackets timed start-up stages; End() logs how long the innermost open
// stage took. Main thread only.
class TimeSnapShot {
public:
    struct TimeKey {
        float time = 0;  // seconds since the process started
        std::string msg;
    };

    static inline std::stack<TimeKey> _Track;

    static void SnapShot(const std::string& msg);
    // Closes the most recently opened stage; nothing when none is open.
    static void End();
};

}  // namespace FrameWork
