#pragma once
#include "framework/ManagerInstance.h"
#include "framework/StandInManager.h"

namespace FrameWork {

// Answers the host's low-memory notice: textures drop to half resolution for
// the rest of the process and memory is cleared. Main thread. (Its manager
// calls still go to the start-up journal, as all managers' do for now.)
class MemoryCollection : public StandInManager, public ManagerInstance<MemoryCollection> {
public:
    MemoryCollection() : StandInManager("MemoryCollection") {}

    // Subscribes MemoryWarning to the low-memory notice (once, however often
    // it runs), waits one frame and ends.
    host::Routine Init() override;
    virtual void MemoryWarning();

    void OnDestroy() override;

private:
    // Util has no ClearMemory yet. Until it has, this does the part that
    // this library reaches: the host's unloading of unused assets. The full
    // Lua collection that comes first there belongs to the Lua host, which
    // sits above this library; the native heap needs no collection.
    static void ClearMemoryUntilUtilHasIt();

    host::Host* m_host = nullptr;
    int m_lowMemoryHandler = 0;
};

}  // namespace FrameWork
