/*
 * Fans the events that reach one object out to typed handler lists, chosen by event name, with the
 * object as first argument. Names outside the chain are ignored.
 */
#include "platform/uikit/UIEventListener.h"

#include "platform/host/SceneObject.h"

namespace uikit {

std::shared_ptr<UIEventListener> UIEventListener::Get(host::SceneObject& go) {
    if (auto listener = go.GetComponent<UIEventListener>()) return listener;
    return go.AddComponent<UIEventListener>();
}

void UIEventListener::OnUIEvent(std::string_view name, const UIEventValue& value) {
    host::SceneObject* go = Object();
    if (name == "OnClick") {
        onClick.Invoke(go);
    } else if (name == "OnPress") {
        // get_if gives null when the value holds another type, so an event with a mismatched
        // argument is dropped instead of throwing.
        if (const bool* pressed = std::get_if<bool>(&value)) onPress.Invoke(go, *pressed);
    } else if (name == "OnDrag") {
        if (const glm::vec2* delta = std::get_if<glm::vec2>(&value)) onDrag.Invoke(go, *delta);
    } else if (name == "OnDragStart") {
        onDragStart.Invoke(go);
    } else if (name == "OnDragEnd") {
        onDragEnd.Invoke(go);
    } else if (name == "OnScroll") {
        if (const float* delta = std::get_if<float>(&value)) onScroll.Invoke(go, *delta);
    }
}

}  // namespace uikit
