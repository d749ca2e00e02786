#pragma once
#include <functional>
#include <string>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventReceiver.h"

namespace Lumara {

// On a label with links: a click hands the link under the last touch to
// `onClickHyperLink` (an empty text when the touch met none).
class HyperlinkListener : public host::Component, public uikit::UIEventReceiver {
public:
    std::function<void(const std::string&)> onClickHyperLink;

    void OnUIEvent(std::string_view name, const uikit::UIEventValue& value) override;
};

}  // namespace Lumara
