#pragma once
#include <cstdint>

namespace Lumara {

// The kind of an option group and of the node view that shows it.
enum class ActionGraphNodeType : int32_t { Option = 0, CG = 1, End = 2 };

}  // namespace Lumara
