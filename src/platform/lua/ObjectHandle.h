#pragma once
#include <memory>

#include "platform/lua/TypeInfo.h"

namespace luab {

// A native object as the bridge holds it: its type, its address as that type,
// the address of the complete object (its identity), and either a strong or a
// weak hold on it.
struct ObjectHandle {
    TypeInfo* type = nullptr;
    void* object = nullptr;
    const void* identity = nullptr;
    std::shared_ptr<void> strong;
    std::weak_ptr<void> weak;

    // Not expired and not reporting itself destroyed.
    bool Alive() const {
        if (!type || !object || (!strong && weak.expired())) return false;
        return !(type->isDestroyed && type->isDestroyed(object));
    }
    std::shared_ptr<void> Keep() const { return strong ? strong : weak.lock(); }
    std::weak_ptr<void> Weak() const { return strong ? std::weak_ptr<void>(strong) : weak; }
};

}  // namespace luab
