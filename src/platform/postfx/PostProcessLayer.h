#pragma once
#include "platform/host/Component.h"

namespace postfx {

// The post-processing stack's component on a camera object. Nothing is drawn
// headless; its switch is the component's enabled flag, and each change of
// it is recorded on the host as ("postfx", "enabled" or "disabled").
class PostProcessLayer : public host::Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace postfx
