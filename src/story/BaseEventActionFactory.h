#pragma once
#include "story/ActionRegisterMap.h"
#include "story/IEventActionFactory.h"

namespace Lumara {

// Gives the maker of actions: the shared registry.
class BaseEventActionFactory : public IEventActionFactory {
public:
    IActionGen& GetGenFun() { return ActionRegisterMap::Instance(); }
};

}  // namespace Lumara
