#pragma once
#include "update/ExecuteBase.h"

namespace FrameWork {

// Deletes every file below the persistent data folder (folders stay) and
// clears the preference store; the store is cleared on the main thread
// before the result arrives.
class ResetAppWrapper : public ExecuteBase {
public:
    using ExecuteBase::ExecuteBase;
    const char* ClassName() const override { return "ResetAppWrapper"; }

protected:
    void OnExecute() override;
};

}  // namespace FrameWork
