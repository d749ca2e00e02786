#pragma once
#include <memory>

#include "platform/animation/AnimationDriven.h"

namespace host {

class Camera;
class VirtualCamera;

// On a camera: while enabled, the animation phase gives the camera the pose
// and field of view of the live virtual camera of highest priority.
class CameraBrain : public AnimationDriven {
public:
    CameraBrain();
    // The virtual camera followed at the last phase; null when none.
    std::shared_ptr<VirtualCamera> ActiveVirtualCamera() const { return m_active.lock(); }

    void Advance(double dt) override;

private:
    std::weak_ptr<VirtualCamera> m_active;
};

}  // namespace host
