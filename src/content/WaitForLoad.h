#pragma once
#include <memory>

#include "platform/host/Asset.h"
#include "platform/host/Routine.h"

namespace FrameWork {

// What a routine yields on to wait for an asynchronous load: it keeps
// waiting until the asset arrived or the load reported that there is none.
class WaitForLoad : public host::Waiter {
public:
    bool KeepWaiting() override { return !LoadObject && !bIsEmpty; }

    std::shared_ptr<host::Asset> LoadObject;
    bool bIsEmpty = false;
};

}  // namespace FrameWork
