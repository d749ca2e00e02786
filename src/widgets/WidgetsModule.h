#pragma once

namespace host {
class ComponentRegistry;
}
namespace luab {
class State;
}

namespace Lumara {

// The widget services as template components, by their class names.
void RegisterWidgetComponents(host::ComponentRegistry& registry);
// Their script-visible names.
void RegisterWidgetsBindings(luab::State& state);

}  // namespace Lumara
