#pragma once
#include "story/IAction.h"

namespace Lumara {

// An action that runs until a subclass sets its finish flag.
class BaseAction : public IAction {
public:
    BaseAction(int32_t id, std::string type) : ActionId(id), ActionType(std::move(type)) {}

    virtual void SetActionType(const std::string& type) { ActionType = type; }
    bool OnBegin() override;
    RunState OnExcute(float time) override;
    void OnEnd(bool) override {}
    void Init(const ActionArgs&) override {}
    int32_t OverrideResult() override { return -1; }

    int32_t ActionId = 0;
    std::string ActionType;

protected:
    bool m_finish = false;
};

}  // namespace Lumara
