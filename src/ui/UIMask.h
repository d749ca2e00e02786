#pragma once
#include <memory>

#include "platform/host/Component.h"

namespace FrameWork {

class UIPanelBase;

// The modal mask under a window: the scripts' "Mask" window, kept just
// below the window while it shows; a click on its "Btn_Close" closes the
// window. The mask window closes when the masked window's object goes.
class UIMask : public host::Component {
public:
    static constexpr const char* MaskViewName = "Mask";
    static constexpr const char* CloseButtonName = "Btn_Close";

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    const std::shared_ptr<UIPanelBase>& MaskPanel() const { return mMaskPanel; }
    std::shared_ptr<host::SceneObject> Button() const { return mButton.lock(); }

private:
    void CloseOwner();

    std::shared_ptr<UIPanelBase> mMaskPanel;
    std::weak_ptr<UIPanelBase> mOwnerPanel;
    std::weak_ptr<host::SceneObject> mButton;
};

}  // namespace FrameWork
