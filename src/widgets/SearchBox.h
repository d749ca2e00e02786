#pragma once
#include "platform/host/Component.h"
#include "platform/host/Routine.h"

namespace Lumara {

// The result list of a search field: its active children in a column, top
// down from the object's origin, each as tall as its widget.
class SearchBox : public host::Component {
public:
    // Waits a frame, so children activated in the same frame take part,
    // then lays out the active children again.
    host::Routine CoroutineReposition();
    void Reposition();
};

}  // namespace Lumara
