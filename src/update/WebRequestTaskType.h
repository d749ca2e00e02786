/*
 * Tells a download list whether its entries go to files or into memory.
 */
#pragma once
#include <cstdint>

namespace FrameWork {

enum class WebRequestTaskType : int32_t { NONE = 0, FILE = 1, BUFFER = 2 };

}  // namespace FrameWork
