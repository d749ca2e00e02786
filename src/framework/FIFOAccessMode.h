#pragma once
#include <functional>
#include <queue>

#include "framework/AccessModel.h"

namespace FrameWork {

// A first-in first-out queue pre-filled with `capacity` new objects.
template <class T>
class FIFOAccessMode : public std::queue<T>, public IAccessMode<T> {
public:
    FIFOAccessMode(int capacity, std::function<T()> func) : _capacity(capacity), _func(std::move(func)) {
        InitialQueue();
    }

protected:
    void InitialQueue() {
        for (int i = 0; i < _capacity; ++i) this->push(_func());
    }

    int _capacity;
    std::function<T()> _func;
};

}  // namespace FrameWork
