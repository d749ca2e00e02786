/*
 * Refreshes the floats that workers read in place of the host's clock.
 */
#include "framework/JobSystemTime.h"

#include "platform/host/Host.h"

namespace FrameWork::JobSystem {

void Time::Update() {
    host::Host* current = host::Host::CurrentOrNull();
    if (!current) return;
    const host::Clock& clock = current->Time();
    // The subtraction is done in double before narrowing, which keeps small differences exact late
    // in a session: 100.5 - 98.0 stores 2.5.
    SetTimeSinceLevelLoad(static_cast<float>(clock.time - s_levelLoadedAt));
    SetDeltaTime(static_cast<float>(clock.deltaTime));
    SetFixedDeltaTime(static_cast<float>(clock.fixedDeltaTime));
    SetRealtimeSinceStartup(static_cast<float>(clock.realtimeSinceStartup));
    SetUnscaledTime(static_cast<float>(clock.unscaledTime));
}

}  // namespace FrameWork::JobSystem
