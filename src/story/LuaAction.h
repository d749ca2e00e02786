#pragma once
#include <string>

#include "platform/lua/Ref.h"
#include "story/ActionContext.h"
#include "story/BaseAction.h"

namespace Lumara {

// An action whose behaviour is a Lua object: every operation calls the Lua
// instance's function of the same name with the instance first. The
// references are released when the action ends, or when it is dropped.
class LuaAction : public BaseAction {
public:
    // An instance of the runner's base Lua class (not owned).
    LuaAction(const ActionContext& context, int32_t id, std::string typeName);
    // Runs the class's file below the runner's root path and owns the class
    // (the global table named luaName).
    LuaAction(const ActionContext& context, const std::string& luaName, int32_t id, std::string typeName);

    bool OnBegin() override;
    RunState OnExcute(float time) override;
    // Releases an owned class, tells the instance, then releases it.
    void OnEnd(bool result) override;
    void Init(const ActionArgs& args) override;
    int32_t OverrideResult() override;
    void SetFinishFlag(bool isFinish, const luab::Ref& param);

    const luab::Ref& LuaClass() const { return m_class; }
    const luab::Ref& LuaInstance() const { return m_instance; }
    bool OwnsClass() const { return m_ownsClass; }

private:
    void MakeInstance();

    luab::Ref m_class;
    luab::Ref m_instance;
    bool m_ownsClass = false;
};

}  // namespace Lumara
