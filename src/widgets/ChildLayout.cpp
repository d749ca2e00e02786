/*
 * Reads a child's layout size from its UIWidget as floats, and gives zero by zero when it has no
 * widget.
 */
#include "widgets/ChildLayout.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIWidget.h"

namespace Lumara {

glm::vec2 LayoutSize(const host::SceneObject& child) {
    auto widget = child.GetComponent<uikit::UIWidget>();
    if (!widget) return glm::vec2(0.0f);
    return {static_cast<float>(widget->Width()), static_cast<float>(widget->Height())};
}

}  // namespace Lumara
