/*
 * Reports an action as running until m_finish is set, and clears that flag on each begin so that
 * the object can run again.
 */
#include "story/BaseAction.h"

namespace Lumara {

bool BaseAction::OnBegin() {
    m_finish = false;
    return true;
}

RunState BaseAction::OnExcute(float) {
    return m_finish ? RunState::Finish : RunState::excute;
}

}  // namespace Lumara
