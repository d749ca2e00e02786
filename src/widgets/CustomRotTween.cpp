/*
 * Lets one rotation tween copy another's state, or turns its object back to zero local rotation.
 */
#include "widgets/CustomRotTween.h"

#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "widgets/WidgetRecord.h"

namespace Lumara {

void CustomRotTween::SyncProgress(const std::shared_ptr<CustomRotTween>& other) {
    WidgetRecord("CustomRotTween.SyncProgress");
    // Checked before any write, so progress and rotation are taken over together or not at all.
    if (!other || !other->Object() || !Object()) return;
    progress = other->progress;
    Object()->transform().SetLocalEulerAngles(other->Object()->transform().LocalEulerAngles());
}

void CustomRotTween::ResetToBeginning() {
    WidgetRecord("CustomRotTween.ResetToBeginning");
    if (Object()) Object()->transform().SetLocalEulerAngles(glm::vec3(0.0f));
}

}  // namespace Lumara
