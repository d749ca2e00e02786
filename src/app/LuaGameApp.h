#pragma once
#include "app/LuaApp.h"

namespace Lumara {

// The game's scripting application object. Its script hooks are fetched from
// the VM, which is not built yet, so every notice is silent.
class LuaGameApp : public FrameWork::LuaApp {
public:
    void ConfigLuaVM() override {}
};

}  // namespace Lumara
