/*
 * Runs a story action as a Lua object. The constructors obtain a class table, either the runner's
 * shared one or one that a script file defines, and MakeInstance calls its 'new' with the id and
 * type to get the instance. Later operations are method calls on that instance. OnEnd gives the
 * instance up, so it has to be the last call.
 */
#include "story/LuaAction.h"

#include <memory>
#include <stdexcept>

#include "platform/lua/TableAccess.h"
#include "platform/lua/Value.h"
#include "platform/lua/ValueArray.h"
#include "script/LuaManager.h"

namespace Lumara {

namespace {

FrameWork::LuaManager& Lua() {
    auto* lua = FrameWork::LuaManager::Instance();
    if (!lua) throw std::runtime_error("A Lua story action needs the Lua VM, which is not running.");
    return *lua;
}

}  // namespace

LuaAction::LuaAction(const ActionContext& context, int32_t id, std::string typeName)
    : BaseAction(id, std::move(typeName)), m_class(context.baseLuaClass) {
    MakeInstance();
}

LuaAction::LuaAction(const ActionContext& context, const std::string& luaName, int32_t id,
                     std::string typeName)
    : BaseAction(id, std::move(typeName)), m_ownsClass(true) {
    auto& lua = Lua();
    // The script runs before the lookup, because the class is read as the table it leaves under
    // luaName.
    lua.DoFile(context.actionRootPath + luaName);
    m_class = lua.GetTable(luaName);
    MakeInstance();
}

void LuaAction::MakeInstance() {
    if (!m_class.IsTable())
        throw std::runtime_error("The story action " + std::to_string(ActionId) + " (" + ActionType +
                                 ") has no Lua class.");
    luab::Ref make = luab::TableField(m_class, "new").AsRef();
    if (!make.IsFunction())
        throw std::runtime_error("The Lua class of the story action " + std::to_string(ActionId) + " (" +
                                 ActionType + ") has no function 'new'.");
    auto results = make.Call({luab::Value(ActionId), luab::Value(ActionType)});
    m_instance = results.empty() ? luab::Ref() : results.front().AsRef();
    if (!m_instance.IsTable())
        throw std::runtime_error("The Lua class of the story action " + std::to_string(ActionId) + " (" +
                                 ActionType + ") made no instance.");
}

bool LuaAction::OnBegin() {
    auto results = m_instance.CallMethod("OnBegin");
    if (!results) return BaseAction::OnBegin();
    // A Lua OnBegin that returns no value counts as not started.
    return !results->empty() && results->front().AsBool();
}

RunState LuaAction::OnExcute(float time) {
    auto results = m_instance.CallMethod("OnExcute", {luab::Value(time)});
    if (!results) return BaseAction::OnExcute(time);
    // No return value reads as 0, which is UnKnow. A 2 becomes Finish, while a number outside the
    // enum, such as 7, becomes UnKnow.
    const int64_t state = results->empty() ? 0 : results->front().AsInteger();
    return state >= 0 && state <= 3 ? static_cast<RunState>(state) : RunState::UnKnow;
}

void LuaAction::OnEnd(bool result) {
    if (m_ownsClass) m_class.Release();
    // The member is emptied before the call, so anything the script's OnEnd triggers finds no
    // instance here; the local keeps the object alive until the call returns.
    luab::Ref instance = std::move(m_instance);
    m_instance = luab::Ref();
    instance.CallMethod("OnEnd", {luab::Value(result)});
}

void LuaAction::Init(const ActionArgs& args) {
    auto array = std::make_shared<luab::ValueArray>(args.size());
    for (size_t i = 0; i < args.size(); ++i) (*array)[i] = luab::Value(args[i]);
    m_instance.CallMethod("Init", {luab::Value(array)});
}

int32_t LuaAction::OverrideResult() {
    auto results = m_instance.CallMethod("OverrideResult");
    if (!results || results->empty()) return -1;
    return static_cast<int32_t>(results->front().AsInteger());
}

void LuaAction::SetFinishFlag(bool isFinish, const luab::Ref& param) {
    m_instance.CallMethod("SetFinishFlag", {luab::Value(isFinish), luab::Value(param)});
}

}  // namespace Lumara
