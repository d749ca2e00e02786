#pragma once
#include <functional>
#include <memory>

#include "platform/host/Component.h"

namespace FrameWork {

// The UI toolkit's event listener of one object, as much as the login
// scene's tips need: the click handler. The headless host has no touch
// input, so OnClick is the toolkit's click notice that tests and the
// runner raise.
class UIEventListener : public host::Component {
public:
    using VoidDelegate = std::function<void(host::SceneObject* go)>;

    // The listener of `go`, added when it has none.
    static std::shared_ptr<UIEventListener> Get(host::SceneObject& go) {
        if (auto listener = go.GetComponent<UIEventListener>()) return listener;
        return go.AddComponent<UIEventListener>();
    }

    void OnClick() {
        if (onClick) onClick(Object());
    }

    VoidDelegate onClick;
};

}  // namespace FrameWork
