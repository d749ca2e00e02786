#include "platform/tween/Tween.h"

#include "platform/host/Host.h"

namespace tween {

Tween::Tween() {
    if (auto* current = host::Host::CurrentOrNull()) m_madeInFrame = current->Time().frameCount;
}

Tween& Tween::SetLoops(int loops, LoopType /*type*/) {
    // Zero or any negative count but -1 plays one pass, as a single loop does.
    m_loops = loops == -1 ? -1 : (loops < 1 ? 1 : loops);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    m_onComplete = std::move(callback);
    return *this;
}

void Tween::Finish() {
    m_active = false;
    m_complete = true;
    // Moved out first: a completion callback that kills this tween again must
    // not run itself twice.
    auto callback = std::move(m_onComplete);
    m_onComplete = nullptr;
    if (callback) callback();
}

void Tween::Kill(bool complete) {
    if (!m_active) return;
    // Inactive from here on, so a callback that kills it again does nothing.
    m_active = false;
    if (!complete || TargetGone()) {
        m_onComplete = nullptr;
        return;
    }
    if (!m_started) {
        m_started = true;
        BeginPass();
    }
    m_elapsed = Duration();
    Apply(Duration());
    ++m_completedLoops;
    Finish();
}

void Tween::Advance(double dt) {
    if (!m_active) return;
    if (TargetGone()) {
        Kill(false);
        return;
    }
    if (!m_started) {
        m_started = true;
        BeginPass();
    }
    m_elapsed += dt;
    for (;;) {
        const double duration = Duration();
        if (m_elapsed < duration) {
            Apply(m_elapsed);
            return;
        }
        Apply(duration);
        if (!m_active) return;  // a callback killed it
        ++m_completedLoops;
        if (m_loops != -1 && m_completedLoops >= m_loops) {
            m_elapsed = duration;
            Finish();
            return;
        }
        m_elapsed -= duration;
        BeginPass();
        // A pass of no length runs once per frame, not without end.
        if (duration <= 0) {
            m_elapsed = 0;
            return;
        }
    }
}

}  // namespace tween
