/*
 * Picks one virtual camera per animation phase and copies its pose and field of view onto this
 * object. With no candidate, the object keeps the pose it last had.
 */
#include "platform/animation/CameraBrain.h"

#include "platform/animation/VirtualCamera.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"

namespace host {

CameraBrain::CameraBrain() : AnimationDriven(Order::CameraBrain) {}

void CameraBrain::Advance(double) {
    std::shared_ptr<VirtualCamera> best;
    for (auto& v : Host::Current().FindObjectsOfType<VirtualCamera>()) {
        if (!v->IsActiveAndEnabled()) continue;
        // The camera enabled last wins a tie: of two at priority 10 with sequences 3 and 7, the
        // second is followed.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->EnableSequence() > best->EnableSequence()))
            best = v;
    }
    // Stored before the early return, so the active camera reads as null once none qualifies.
    m_active = best;
    if (!best) return;
    auto camera = GetComponent<Camera>();
    if (camera) camera->fieldOfView = best->fieldOfView;
    transform().SetPosition(best->transform().Position());
    transform().SetRotation(best->transform().Rotation());
}

}  // namespace host
