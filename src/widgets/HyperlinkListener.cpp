/*
 * Turns a click on a label into a call with the link at the last hit point.
 */
#include "widgets/HyperlinkListener.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UILabel.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void HyperlinkListener::OnUIEvent(std::string_view name, const uikit::UIEventValue& /*value*/) {
    if (name != "OnClick") return;
    std::string link;
    if (auto label = Object() ? Object()->GetComponent<uikit::UILabel>() : nullptr)
        link = label->GetUrlAtPosition(uikit::UIEventCamera::lastHit().point);
    // Recorded before the handler check, so a click shows up even when no handler is set.
    WidgetRecord("HyperlinkListener.onClickHyperLink", link);
    if (onClickHyperLink) onClickHyperLink(link);
}

}  // namespace Lumara
