#pragma once
#include <memory>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventReceiver.h"

namespace uikit {

class UIScrollView;

// On an item inside a scroll view: passes the item's press, drag, wheel and
// pan on to the scroll view, the one set or else the nearest among the
// item's parents.
class UIDragScrollView : public host::Component, public UIEventReceiver {
public:
    std::weak_ptr<UIScrollView> scrollView;

    // The scroll view events go to now.
    std::shared_ptr<UIScrollView> Target();
    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
};

}  // namespace uikit
