/*
 * Copies the live hat and hair objects out of a DiyShowTool.
 */
#include "character/HairHatTool.h"

#include "framework/LMDebuger.h"
#include "platform/host/SceneObject.h"

namespace LMPhysics {

using FrameWork::LMDebuger;

namespace {

bool Missing(const host::ObjectPtr& o) {
    return !o || o->IsDestroyed();
}

}  // namespace

void HairHatTool::SaveCurConfig() {
    // A live diyShowTool takes precedence over one on this same object.
    auto tool = diyShowTool && !diyShowTool->IsDestroyed() ? diyShowTool : GetComponent<DiyShowTool>();
    if (!tool) {
        LMDebuger::LogError("No DiyShowTool found");
        return;
    }
    hat = Missing(tool->RealHat) ? nullptr : tool->RealHat;
    // Stopping here leaves `hair` at its previous value, while `hat` is already null.
    if (!hat) {
        LMDebuger::LogError("No hat instance: was the hat template set?");
        return;
    }
    hair = Missing(tool->RealHair) ? nullptr : tool->RealHair;
    if (!hair) LMDebuger::LogError("No hair instance: was the hair template set?");
}

}  // namespace LMPhysics
