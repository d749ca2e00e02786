#pragma once
#include <functional>
#include <memory>

namespace FrameWork {
class Timer;
}

namespace FrameWork::Net {

// The game-time time-out of one connect attempt, on the framework's timers.
// Main thread only; dropping it without Stop leaves nothing registered that
// can reach a destroyed connector, because the callback holds no owner.
class ConnectTimeOut {
public:
    ConnectTimeOut() = default;
    ~ConnectTimeOut();
    ConnectTimeOut(const ConnectTimeOut&) = delete;
    ConnectTimeOut& operator=(const ConnectTimeOut&) = delete;

    // Calls `onTimeOut` once, `seconds` of game time from now; replaces a
    // running one.
    void Start(float seconds, std::function<void()> onTimeOut);
    void Stop();

private:
    std::shared_ptr<Timer> m_timer;
};

}  // namespace FrameWork::Net
