#pragma once
#include <memory>

#include "platform/tween/Tween.h"

namespace tween {

// Moves one value of a target from what it is when the first pass begins to
// `to`, linearly over the duration; a restart goes back to that first value.
// `Access` reads (Get(target)) and writes (Set(target, value)) the value.
// The tween ends without completion once its target is gone or destroyed.
template <class Target, class V, class Access>
class PropertyTween : public Tween {
public:
    PropertyTween(std::weak_ptr<Target> target, V to, double duration)
        : m_target(std::move(target)), m_to(to), m_duration(duration > 0 ? duration : 0) {}

    double Duration() const override { return m_duration; }
    const V& To() const { return m_to; }

protected:
    void BeginPass() override {
        if (m_haveFrom) return;
        if (auto target = Live()) {
            m_from = Access::Get(*target);
            m_haveFrom = true;
        }
    }
    void Apply(double position) override {
        auto target = Live();
        if (!target) return;
        const float t = m_duration > 0 ? static_cast<float>(position / m_duration) : 1.0f;
        Access::Set(*target, m_from + (m_to - m_from) * t);
    }
    bool TargetGone() const override { return !Live(); }

private:
    std::shared_ptr<Target> Live() const {
        auto target = m_target.lock();
        return target && !target->IsDestroyed() ? target : nullptr;
    }

    std::weak_ptr<Target> m_target;
    V m_from{};
    V m_to;
    double m_duration;
    bool m_haveFrom = false;
};

}  // namespace tween
