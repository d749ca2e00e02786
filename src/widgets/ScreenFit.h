#pragma once
#include "platform/host/Component.h"

namespace Lumara {

// Narrows the camera of its object to a centred 9:16 strip of full height
// on screens wider than that, so the UI designed for a portrait screen is
// pillarboxed rather than stretched. Fits when it starts.
class ScreenFit : public host::Component {
public:
    static constexpr float kDesignAspect = 0.5625f;

    void FitScreen();
    void ResetCameraRect();

    void OnStart() override;
};

}  // namespace Lumara
