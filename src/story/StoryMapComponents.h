#pragma once

namespace host {
class ComponentRegistry;
}

namespace Lumara {

// The story map's and story book's component types by their template names.
void RegisterStoryMapComponents(host::ComponentRegistry& registry);

}  // namespace Lumara
