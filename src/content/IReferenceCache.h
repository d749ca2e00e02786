#pragma once

namespace FrameWork {

// A cache that keeps bundles by their uses, told of scene changes.
class IReferenceCache {
public:
    virtual ~IReferenceCache() = default;
    virtual void ReSetReference() = 0;
    virtual void ClearFlagDispose() = 0;
};

}  // namespace FrameWork
