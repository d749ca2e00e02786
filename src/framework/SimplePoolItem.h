#pragma once

namespace FrameWork {

// An element of InfiniteSimplePool, reset when handed out again.
class SimplePoolItem {
public:
    virtual ~SimplePoolItem() = default;
    virtual void Reset() = 0;
};

}  // namespace FrameWork
