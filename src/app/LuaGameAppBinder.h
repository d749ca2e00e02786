#pragma once
#include "platform/lua/DelegateFactory.h"
#include "script/LuaBinder.h"

namespace Lumara {

// The binding of every script-visible type of the system, folder by folder:
// each folder registers its own names (FrameworkBindings, ContentBindings,
// ScriptBindings, NetBindings, UpdateBindings, AppBindings); this is the one
// place that knows them all.
class LuaGameAppBinder : public FrameWork::LuaBinder {
public:
    void Bind(luab::State& state) override;
    // The callback types scripts can make by name from a Lua function.
    static luab::DelegateFactory MakeDelegateFactory();
};

}  // namespace Lumara
