#pragma once
#include <glm/glm.hpp>

namespace host {
class SceneObject;
}

namespace Lumara {

// The size a child takes in a layout: its widget's size, none without one.
glm::vec2 LayoutSize(const host::SceneObject& child);

}  // namespace Lumara
