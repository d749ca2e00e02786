#pragma once
#include <cstdint>

namespace FrameWork {

enum class AccessModel : int32_t { FIFO = 1, LIFO = 2 };

// Marker of the two access models of SimplePool.
template <class T>
class IAccessMode {
public:
    virtual ~IAccessMode() = default;
};

}  // namespace FrameWork
