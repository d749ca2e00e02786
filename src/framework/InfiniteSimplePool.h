#pragma once
#include <type_traits>

#include "framework/InfinitePool.h"
#include "framework/SimplePoolItem.h"

namespace FrameWork {

// As InfinitePool, but an element taken from the list (pre-made, or handed
// out again after a Recycle) is Reset() first; one this call makes is not.
template <class T>
class InfiniteSimplePool : public InfinitePool<T> {
    static_assert(std::is_base_of_v<SimplePoolItem, T>, "elements must be SimplePoolItem");

public:
    using InfinitePool<T>::InfinitePool;

    T& Get() {
        if (static_cast<size_t>(this->mCurIdx) < this->mElements.size()) {
            T& element = this->mElements[static_cast<size_t>(this->mCurIdx++)];
            element.Reset();
            return element;
        }
        return InfinitePool<T>::Get();
    }
};

}  // namespace FrameWork
