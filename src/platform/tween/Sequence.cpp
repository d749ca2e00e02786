#include "platform/tween/Sequence.h"

namespace tween {

Sequence& Sequence::AppendInterval(double seconds) {
    if (seconds > 0) m_duration += seconds;
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    m_entries.push_back({m_duration, std::move(callback)});
    return *this;
}

void Sequence::Apply(double position) {
    // The index moves before each call, so a callback that completes or
    // restarts this sequence does not run twice.
    while (m_next < m_entries.size() && m_entries[m_next].at <= position) {
        const auto& callback = m_entries[m_next++].callback;
        if (callback) {
            auto copy = callback;
            copy();
        }
    }
}

}  // namespace tween
