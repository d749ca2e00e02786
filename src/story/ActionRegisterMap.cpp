/*
 * Makes an action from its type name and initialises it with its arguments before handing it out.
 * The Lua path map of the context is asked first, then the registered native makers.
 */
#include "story/ActionRegisterMap.h"

#include <stdexcept>

#include "story/LuaAction.h"

namespace Lumara {

std::shared_ptr<IAction> ActionRegisterMap::GetActionGen(const ActionContext& context, int32_t id,
                                                         const std::string& type, const ActionArgs& args) {
    std::shared_ptr<IAction> action;
    if (context.luaActionPathDict) {
        auto it = context.luaActionPathDict->find(type);
        if (it != context.luaActionPathDict->end())
            action = std::make_shared<LuaAction>(context, it->second, id, type);
    }
    if (!action) {
        auto it = m_makers.find(type);
        if (it == m_makers.end()) return nullptr;
        // A maker may decline by returning null; the caller then gets null, just as for an unknown
        // type, and Init is not run.
        action = it->second(context, id, type);
        if (!action) return nullptr;
    }
    action->Init(args);
    return action;
}

bool ActionRegisterMap::RegisterGen(const std::string& type, Maker maker) {
    // Replacing a maker takes a RemoveGen first. Without this check emplace would silently keep
    // the old one.
    if (m_makers.count(type)) throw std::runtime_error("Ready Has" + type + "GenFun");
    m_makers.emplace(type, std::move(maker));
    return true;
}

bool ActionRegisterMap::RemoveGen(const std::string& type) {
    // Erasing an unknown name does nothing, so the result is true either way.
    m_makers.erase(type);
    return true;
}

}  // namespace Lumara
