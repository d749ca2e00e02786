#pragma once
#include <memory>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"
#include "platform/lua/StateLink.h"

namespace luab {

class State;

// The per-frame script looper: a host component that raises the base
// script's frame events (UpdateEvent, LateUpdateEvent, FixedUpdateEvent) from
// its own per-frame, after-frame and fixed-step notices, after carrying out
// the reference releases other threads queued on the state. Its script
// references can be released before the component goes.
class Looper : public host::Component {
public:
    // Takes the frame functions of a started state.
    void Bind(State& state);
    void ReleaseRefs();
    bool Bound() const { return m_update.IsPresent(); }

    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnFixedUpdate() override;
    void OnDestroy() override { ReleaseRefs(); }

private:
    void Raise(const Ref& function, double a, double b);

    Ref m_update;
    Ref m_lateUpdate;
    Ref m_fixedUpdate;
    std::shared_ptr<StateLink> m_link;
};

}  // namespace luab
