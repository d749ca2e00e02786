/*
 * Lays out children in wrapping rows. Reposition only marks the list, and the next late update
 * does the work.
 */
#include "widgets/UnequalWidthList.h"

#include <algorithm>

#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "widgets/ChildLayout.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void UnequalWidthList::Reposition() {
    WidgetRecord("UnequalWidthList.Reposition");
    m_pending = true;
}

void UnequalWidthList::OnLateUpdate() {
    if (!m_pending) return;
    // Cleared before the layout, so a request made while it runs is kept for the next late update.
    m_pending = false;
    LayOut();
}

void UnequalWidthList::LayOut() {
    if (!Object()) return;
    const float limit = LayoutSize(*Object()).x;
    float x = 0, y = 0, rowHeight = 0;
    for (const auto& child : Object()->transform().Children()) {
        if (!child || !child->ActiveSelf()) continue;
        const glm::vec2 size = LayoutSize(*child);
        // With a limit of 300 and widths 120, 100 and 90, the third would end at 310 and wraps.
        // Requiring x above 0 keeps an overwide child from wrapping at the start of a row.
        if (limit > 0 && x > 0 && x + size.x > limit) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        child->transform().localPosition = {x, -y, 0.0f};
        x += size.x;
        rowHeight = std::max(rowHeight, size.y);
    }
    WidgetRecord("UnequalWidthList.LayOut");
}

}  // namespace Lumara
