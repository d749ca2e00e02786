#pragma once
#include <deque>
#include <functional>

namespace FrameWork {

// A grow-only pool: Get() hands out the elements in order, making a new one
// only when all are out; Recycle() makes every element free again at once.
// Elements never move, so a reference from Get() stays valid for the pool's
// life, and a recycled pool allocates nothing.
template <class T>
class InfinitePool {
public:
    InfinitePool(int capacity, std::function<T()> func) : mCapacity(capacity), mCtorFunc(std::move(func)) {
        for (int i = 0; i < mCapacity; ++i) mElements.push_back(mCtorFunc());
    }

    T& Get() {
        if (static_cast<size_t>(mCurIdx) < mElements.size()) return mElements[static_cast<size_t>(mCurIdx++)];
        mElements.push_back(mCtorFunc());
        ++mCurIdx;
        return mElements.back();
    }
    void Recycle() { mCurIdx = 0; }

    size_t Count() const { return mElements.size(); }
    int CurrentIndex() const { return mCurIdx; }

protected:
    int mCapacity;
    std::deque<T> mElements;
    std::function<T()> mCtorFunc;
    int mCurIdx = 0;
};

}  // namespace FrameWork
