/*
 * Stacks the active children in a column, either at once or one frame later through the coroutine.
 */
#include "widgets/SearchBox.h"

#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "widgets/ChildLayout.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

host::Routine SearchBox::CoroutineReposition() {
    WidgetRecord("SearchBox.CoroutineReposition");
    co_await host::WaitNextFrame{};
    Reposition();
}

void SearchBox::Reposition() {
    if (!Object()) return;
    float y = 0;
    for (const auto& child : Object()->transform().Children()) {
        if (!child || !child->ActiveSelf()) continue;
        // Offsets grow downwards, hence the minus: children 40 and 60 high put the third at -100.
        // Inactive ones leave no gap.
        child->transform().localPosition = {0.0f, -y, 0.0f};
        y += LayoutSize(*child).y;
    }
    WidgetRecord("SearchBox.Reposition");
}

}  // namespace Lumara
