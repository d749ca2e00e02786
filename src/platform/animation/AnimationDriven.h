#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/Component.h"

namespace host {

class Host;

// A component the animation phase advances each frame while it is active and
// enabled. Kinds run in this order, so a camera brain sees the virtual
// cameras where this frame's animation left them.
class AnimationDriven : public Component {
public:
    enum class Order { Animator = 0, Timeline, Skeletal, Particles, CameraBrain, Count };
    explicit AnimationDriven(Order order);
    ~AnimationDriven() override;

    // Scaled time of the frame.
    virtual void Advance(double dt) = 0;
    // The component's state for the host dump; null to leave it out.
    virtual nlohmann::json DumpState() const { return nullptr; }

    // Runs the phase of the current host: every joined component, by kind.
    static void RunPhase(Host& host);
    // {"animators": [...], "timelines": [...], "skeletal": [...]} of the
    // components alive now, in creation order.
    static nlohmann::json DumpAll();

private:
    Order m_order;
};

// Adds to the current host's records under `kind`, with the component's
// object name as what was asked of it.
void AnimationRecord(const char* kind, const Component& component, std::string detail = {});
// A warning on the current host's log (none without a host).
void AnimationWarn(const std::string& text);

}  // namespace host
