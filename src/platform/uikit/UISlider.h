#pragma once
#include "platform/uikit/UIEventReceiver.h"
#include "platform/uikit/UIProgressBar.h"

namespace uikit {

// A progress bar the player sets: pressing or dragging on its own object or
// on its thumb puts the value under the finger. The thumb's handlers hold
// the slider weakly, so a thumb that outlives it does nothing.
class UISlider : public UIProgressBar, public UIEventReceiver {
public:
    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
    void OnStart() override;

private:
    // The value under the current touch, through the camera that saw it.
    void FollowTouch();
};

}  // namespace uikit
