#pragma once
#include <memory>
#include <type_traits>
#include <vector>

#include "framework/IPoolObjedct.h"

namespace FrameWork {

// Objects come back by their own ReturnPool(); the pool hands out the first
// free one and never shrinks.
template <class Templeta>
class NativePool {
    static_assert(std::is_base_of_v<IPoolObjedct, Templeta>, "pooled objects derive from IPoolObjedct");

public:
    std::shared_ptr<Templeta> GetObject() {
        for (const auto& object : PoolObjects) {
            if (object->available) {
                object->Used();
                return object;
            }
        }
        auto object = std::make_shared<Templeta>();
        object->Used();
        PoolObjects.push_back(object);
        return object;
    }

    std::vector<std::shared_ptr<Templeta>> PoolObjects;
};

}  // namespace FrameWork
