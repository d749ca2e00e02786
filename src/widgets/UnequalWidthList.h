#pragma once
#include "platform/host/Component.h"

namespace Lumara {

// Children of unequal width in rows, left to right from the object's
// origin; a row wraps when the next child would pass the object's own
// widget width (no wrap without a widget). The layout runs after the
// frame's updates, so several requests in a frame lay out once.
class UnequalWidthList : public host::Component {
public:
    void Reposition();
    bool RepositionPending() const { return m_pending; }

    void OnLateUpdate() override;

private:
    void LayOut();
    bool m_pending = false;
};

}  // namespace Lumara
