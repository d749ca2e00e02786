#pragma once
#include <algorithm>

#include "widgets/WidgetRecord.h"

namespace Lumara {

// The start and end of a timed widget animation on the host's clock.
struct TweenSpan {
    double start = 0;
    double end = 0;
    bool running = false;

    void Begin(float duration) {
        start = WidgetNow();
        end = start + std::max(0.0f, duration);
        running = true;
    }
    // From 0 at the start to 1 at the end; a span of no length is done at once.
    float Progress() const {
        if (end <= start) return 1.0f;
        return static_cast<float>(std::clamp((WidgetNow() - start) / (end - start), 0.0, 1.0));
    }
};

}  // namespace Lumara
