#pragma once
#include <functional>

#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"

namespace FrameWork {

// Answers the host's low-memory notice: textures drop to half resolution for
// the rest of the process and memory is cleared. Main thread.
class MemoryCollection : public JournaledManager, public ManagerInstance<MemoryCollection> {
public:
    MemoryCollection() : JournaledManager("MemoryCollection") {}

    // Subscribes MemoryWarning to the low-memory notice (once, however often
    // it runs), waits one frame and ends.
    host::Routine Init() override;
    virtual void MemoryWarning();

    // The full clean-up (Lua collection, unused assets, native heap) reaches
    // the Lua host, which sits above this library: the application installs
    // it when it creates the managers. Without one, the notice unloads the
    // unused assets only, the part this library reaches.
    void SetClearMemory(std::function<void()> clearMemory) { m_clearMemory = std::move(clearMemory); }

    void OnDestroy() override;

private:
    std::function<void()> m_clearMemory;
    host::Host* m_host = nullptr;
    int m_lowMemoryHandler = 0;
};

}  // namespace FrameWork
