#pragma once
#include <functional>
#include <stack>

#include "framework/AccessModel.h"

namespace FrameWork {

// A last-in first-out stack pre-filled with `capacity` new objects.
template <class T>
class LIFOAccessModel : public std::stack<T>, public IAccessMode<T> {
public:
    LIFOAccessModel(int capacity, std::function<T()> func) : _capacity(capacity), _func(std::move(func)) {
        InitialStack();
    }

protected:
    void InitialStack() {
        for (int i = 0; i < _capacity; ++i) this->push(_func());
    }

    int _capacity;
    std::function<T()> _func;
};

}  // namespace FrameWork
