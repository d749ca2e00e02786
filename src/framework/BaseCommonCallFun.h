#pragma once
#include <any>

namespace FrameWork {

// The callback of a named message. A message set keeps callbacks by
// identity: whoever registers one keeps the same shared pointer to remove it.
// Message values are std::any; objects travel as shared pointers inside it,
// so every callback of a fire sees the same object.
class BaseCommonCallFun {
public:
    virtual ~BaseCommonCallFun() = default;
    virtual void Invoke(const std::any& value) = 0;
};

}  // namespace FrameWork
