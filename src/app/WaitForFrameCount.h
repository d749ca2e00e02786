#pragma once
#include <memory>

#include "platform/host/Routine.h"

namespace FrameWork {

// Resumes the routine that yields it `nCount` frames later: every poll
// counts down and keeps waiting while the count before it was above 0, so 0
// or less resumes at once.
class WaitForFrameCount : public host::Waiter {
public:
    explicit WaitForFrameCount(int nCount) : Count(nCount) {}

    bool KeepWaiting() override {
        if (Count <= 0) return false;  // no further count-down: it could only overflow
        --Count;
        return true;
    }

    // What a routine awaits.
    static std::shared_ptr<host::Waiter> Frames(int nCount) {
        return std::make_shared<WaitForFrameCount>(nCount);
    }

    int Count;
};

}  // namespace FrameWork
