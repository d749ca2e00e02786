#pragma once
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventReceiver.h"
#include "platform/uikit/UIHandlerList.h"

namespace uikit {

// The per-object listener that turns the event camera's events into handler
// calls: click, press, drag, drag start, drag end and scroll, each a list of
// handlers taking the object first.
class UIEventListener : public host::Component, public UIEventReceiver {
public:
    using VoidDelegate = UIHandlerList<host::SceneObject*>;
    using BoolDelegate = UIHandlerList<host::SceneObject*, bool>;
    using VectorDelegate = UIHandlerList<host::SceneObject*, glm::vec2>;
    using FloatDelegate = UIHandlerList<host::SceneObject*, float>;

    // The listener of `go`, added when it has none.
    static std::shared_ptr<UIEventListener> Get(host::SceneObject& go);

    VoidDelegate onClick;
    BoolDelegate onPress;
    VectorDelegate onDrag;
    VoidDelegate onDragStart;
    VoidDelegate onDragEnd;
    FloatDelegate onScroll;

    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
};

}  // namespace uikit
