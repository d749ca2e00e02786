#pragma once
#include "platform/host/Routine.h"

namespace FrameWork {

// A waiter that whoever receives it (usually a script) ends by setting
// `Complete`.
class WaitForCompleta : public host::Waiter {
public:
    bool KeepWaiting() override { return !Complete; }

    bool Complete = false;
};

}  // namespace FrameWork
