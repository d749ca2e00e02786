#pragma once
#include "platform/host/Component.h"

namespace Lumara {

// Tags the focus objects of a story map, so the map's list can show and
// hide them all at once.
class SectionFocus : public host::Component {};

}  // namespace Lumara
