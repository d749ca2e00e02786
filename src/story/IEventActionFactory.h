/*
 * Interface that answers a type name with a story action, built from the runner's context, the
 * action's id and its argument texts.
 */
#pragma once
#include <memory>
#include <string>

#include "story/ActionContext.h"
#include "story/IAction.h"

namespace Lumara {

class IEventActionFactory {
public:
    virtual ~IEventActionFactory() = default;
    virtual std::shared_ptr<IAction> GetEventAction(const ActionContext& context, int32_t id,
                                                    const std::string& type, const ActionArgs& args) = 0;
    virtual void Clear() = 0;
};

}  // namespace Lumara
