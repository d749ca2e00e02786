#pragma once
#include <memory>
#include <string>

#include "story/ActionContext.h"
#include "story/IAction.h"

namespace Lumara {

// Makes the action of a type, from the runner's context; null when no maker
// knows the type.
class IActionGen {
public:
    virtual ~IActionGen() = default;
    virtual std::shared_ptr<IAction> GetActionGen(const ActionContext& context, int32_t id,
                                                  const std::string& type, const ActionArgs& args) = 0;
    virtual void ClearGen() = 0;
};

}  // namespace Lumara
