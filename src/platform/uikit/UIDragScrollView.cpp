/*
 * Forwards an item's input events to a scroll view, which is looked up anew for each event, so a
 * changed parent or a destroyed view takes effect at once.
 */
#include "platform/uikit/UIDragScrollView.h"

#include "platform/host/SceneObject.h"
#include "platform/uikit/UIScrollView.h"

namespace uikit {

std::shared_ptr<UIScrollView> UIDragScrollView::Target() {
    if (auto view = scrollView.lock(); view && !view->IsDestroyed()) return view;
    // Starts at the parent, so a view on the item's own object is found only through scrollView.
    for (host::SceneObject* o = transform().Parent(); o; o = o->transform().Parent())
        if (auto view = o->GetComponent<UIScrollView>(); view && !view->IsDestroyed()) return view;
    return nullptr;
}

void UIDragScrollView::OnUIEvent(std::string_view name, const UIEventValue& value) {
    auto view = Target();
    if (!view) return;
    if (name == "OnPress") {
        // A value of another type is dropped.
        if (const bool* pressed = std::get_if<bool>(&value)) view->Press(*pressed);
    } else if (name == "OnDrag") {
        view->Drag();
    } else if (name == "OnScroll") {
        if (const float* delta = std::get_if<float>(&value)) view->Scroll(*delta);
    } else if (name == "OnPan") {
        if (const auto* delta = std::get_if<glm::vec2>(&value)) view->OnPan(*delta);
    }
}

}  // namespace uikit
