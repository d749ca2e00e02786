#pragma once

namespace FrameWork {

// Base of every object kept in a NativePool; the object's own flag says
// whether it is free.
class IPoolObjedct {
public:
    virtual ~IPoolObjedct() = 0;
    virtual void ReturnPool() { available = true; }
    virtual void Used() { available = false; }

    bool available = true;
};

inline IPoolObjedct::~IPoolObjedct() = default;

}  // namespace FrameWork
