#pragma once
#include <functional>
#include <memory>
#include <stdexcept>

#include "framework/FIFOAccessMode.h"
#include "framework/LIFOAccessModel.h"

namespace FrameWork {

// The "not implemented" error of the pools.
class NotImplementedError : public std::logic_error {
public:
    NotImplementedError() : std::logic_error("The method or operation is not implemented.") {}
};

// A pool that makes all its `capacity` objects at construction, kept in the
// chosen access model.
template <class T>
class SimplePool {
public:
    SimplePool(AccessModel accessModel, int capacity, std::function<T()> func) : _capacity(capacity) {
        _accessMode = InitialAccessMode(accessModel, std::move(func));
    }

    int Capacity() const { return _capacity; }
    IAccessMode<T>* AccessMode() const { return _accessMode.get(); }

private:
    std::unique_ptr<IAccessMode<T>> InitialAccessMode(AccessModel accessModel, std::function<T()> func) {
        switch (accessModel) {
            case AccessModel::LIFO:
                return std::make_unique<LIFOAccessModel<T>>(_capacity, std::move(func));
            case AccessModel::FIFO:
                return std::make_unique<FIFOAccessMode<T>>(_capacity, std::move(func));
        }
        throw NotImplementedError();
    }

    int _capacity;
    std::unique_ptr<IAccessMode<T>> _accessMode;
};

}  // namespace FrameWork
