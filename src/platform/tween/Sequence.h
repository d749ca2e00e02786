#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace tween {

// A timeline of intervals and callbacks: each callback runs when the pass
// reaches the time at which it was appended, in append order.
class Sequence : public Tween {
public:
    // Made through TweenRunner::NewSequence so the runner drives it.
    Sequence() = default;

    Sequence& AppendInterval(double seconds);
    Sequence& AppendCallback(std::function<void()> callback);

    double Duration() const override { return m_duration; }

protected:
    void BeginPass() override { m_next = 0; }
    void Apply(double position) override;

private:
    struct Entry {
        double at = 0;
        std::function<void()> callback;
    };
    std::vector<Entry> m_entries;
    size_t m_next = 0;
    double m_duration = 0;
};

using SequencePtr = std::shared_ptr<Sequence>;

}  // namespace tween
