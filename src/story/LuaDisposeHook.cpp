/*
 * Ties a release function to the Lua manager's dispose message. m_call is both the registered
 * object and the mark that a registration exists.
 */
#include "story/LuaDisposeHook.h"

#include <any>
#include <utility>

#include "framework/CommonCShaperCallFun.h"
#include "script/LuaManager.h"

namespace Lumara {

void LuaDisposeHook::Hook(std::function<void()> release) {
    Unhook();
    auto* lua = FrameWork::LuaManager::Instance();
    if (!lua) return;
    m_call = std::make_shared<FrameWork::CommonCShaperCallFun>(
        [release = std::move(release)](const std::any&) { release(); });
    lua->RegisterMsg(FrameWork::LuaManager::MSG_LuaDispos, m_call);
}

void LuaDisposeHook::Unhook() {
    if (!m_call) return;
    // With the manager already gone, only the holder's own reference is dropped.
    if (auto* lua = FrameWork::LuaManager::Instance())
        lua->RemoveMsg(FrameWork::LuaManager::MSG_LuaDispos, m_call);
    m_call.reset();
}

}  // namespace Lumara
