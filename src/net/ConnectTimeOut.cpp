/*
 * Wraps one single-shot Timer. Start first stops the previous one, so at most one is held, and
 * Stop may be called at any time, even with none.
 */
#include "net/ConnectTimeOut.h"

#include <any>

#include "framework/Timer.h"

namespace FrameWork::Net {

ConnectTimeOut::~ConnectTimeOut() = default;

void ConnectTimeOut::Start(float seconds, std::function<void()> onTimeOut) {
    Stop();
    auto timer = std::make_shared<Timer>([fn = std::move(onTimeOut)](const std::any&) { fn(); }, seconds, 1,
                                         std::any{});
    timer->Start();
    m_timer = std::move(timer);
}

void ConnectTimeOut::Stop() {
    if (!m_timer) return;
    // The reference is dropped below whether or not the timer is still running.
    if (m_timer->bStart) m_timer->Stop();
    m_timer.reset();
}

}  // namespace FrameWork::Net
