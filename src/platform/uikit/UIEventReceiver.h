#pragma once
#include <string>
#include <string_view>
#include <variant>

#include <glm/glm.hpp>

namespace host {
class SceneObject;
}

namespace uikit {

// The argument of a UI event: none ("OnClick"), a flag ("OnPress"), a number
// ("OnScroll"), a 2D delta ("OnDrag", "OnPan"), an object ("OnDragOver")
// or a key name ("OnKey").
using UIEventValue = std::variant<std::monostate, bool, float, glm::vec2, host::SceneObject*, std::string>;

// The argument as the delivery log writes it.
std::string DescribeEventValue(const UIEventValue& value);

// What a component implements, beside its host component base, to hear the
// event camera's events for its object ("OnPress", "OnClick", ...).
class UIEventReceiver {
public:
    virtual ~UIEventReceiver() = default;
    virtual void OnUIEvent(std::string_view name, const UIEventValue& value) = 0;
};

}  // namespace uikit
