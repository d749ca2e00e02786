#pragma once
#include <memory>

#include "platform/host/Component.h"

namespace Lumara {

// A rotation tween whose progress several objects keep in step.
class CustomRotTween : public host::Component {
public:
    float progress = 0;

    // Takes over the other tween's progress and local rotation; nothing for
    // an empty other.
    void SyncProgress(const std::shared_ptr<CustomRotTween>& other);
    void ResetToBeginning();
};

}  // namespace Lumara
