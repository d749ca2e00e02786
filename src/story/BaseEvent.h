/*
 * Plain data of an event: its ids and the actions whose ownership it shares.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "story/IAction.h"

namespace Lumara {

class BaseEvent {
public:
    virtual ~BaseEvent() = default;

    int32_t nEventID = 0;
    int32_t nConnectEventID = 0;
    std::vector<std::shared_ptr<IAction>> CurrentActions;
    // Stored apart from CurrentActions; nothing in this class ties it to the list's size.
    int32_t ActionCount = 0;
};

}  // namespace Lumara
