#pragma once
#include <functional>

#include "platform/host/Routine.h"

namespace FrameWork {

// The scripting application object: fixes the order in which the Lua VM is
// configured, started, restarted and handed to the scripts, and declares the
// application notices that reach them.
class LuaApp {
public:
    virtual ~LuaApp() = default;

    // Installs what the VM needs before it starts.
    virtual void ConfigLuaVM() = 0;
    // One-time registrations before the first VM start.
    virtual void OnInit() {}
    // Synchronous first start.
    virtual void InitLuaVM();
    // First start spread over frames; `OnProcess` (may be empty) receives the
    // absolute progress values 0.6, 0.7, 0.8 and 0.9.
    virtual host::Routine AsyInitLuaVM(std::function<void(float)> OnProcess);
    // Closes the running VM and starts a new one; the configuration and the
    // registrations of the first start serve every later VM.
    virtual void ReStartLuaVM();
    // Runs the scripts' entry points.
    virtual void InitLuaMain() {}
    virtual void OnResetLuaModule() {}
    virtual void OnFront() {}
    virtual void OnBack() {}
    virtual void OnExit() {}
    virtual void BeforeVmDestroy() {}
    virtual void OnProductItemDone() {}
};

}  // namespace FrameWork
