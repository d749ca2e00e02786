#pragma once

#include "platform/host/Component.h"

namespace FrameWork {

// Marks the objects the run-time debug tools look for; no behaviour.
class GameRuntimeDebugHelper : public host::Component {};

}  // namespace FrameWork
