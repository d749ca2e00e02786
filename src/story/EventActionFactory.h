/*
 * Adapts the base factory's interface to the generator that GetGenFun answers: making an action
 * and clearing both go straight to it.
 */
#pragma once
#include "story/BaseEventActionFactory.h"

namespace Lumara {

class EventActionFactory : public BaseEventActionFactory {
public:
    std::shared_ptr<IAction> GetEventAction(const ActionContext& context, int32_t id, const std::string& type,
                                            const ActionArgs& args) override {
        return GetGenFun().GetActionGen(context, id, type, args);
    }
    void Clear() override { GetGenFun().ClearGen(); }
};

}  // namespace Lumara
