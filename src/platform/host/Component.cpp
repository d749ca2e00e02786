/*
 * Turns changes of the enabled flag into OnEnable and OnDisable calls, and passes routines on to
 * the current host. The m_enabledNotified flag pairs the two notices here, so OnDisable goes out
 * only while an OnEnable is outstanding.
 */
#include "platform/host/Component.h"

#include "platform/host/Host.h"

namespace host {

Transform& Component::transform() const {
    return m_object->transform();
}

const std::string& Component::Name() const {
    static const std::string empty;
    return m_object ? m_object->Name() : empty;
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag is already stored, so a component switched before creation or under an inactive
    // object keeps the setting and sends no notice.
    if (m_destroyed || !m_created || !m_object || !m_object->ActiveInHierarchy()) return;
    auto& hostRef = Host::Current();
    if (enabled && !m_enabledNotified) {
        m_enabledNotified = true;
        hostRef.QueueStart(this);
        hostRef.Guard(this, [&] { OnEnable(); });
    } else if (!enabled && m_enabledNotified) {
        m_enabledNotified = false;
        hostRef.Guard(this, [&] { OnDisable(); });
    }
}

bool Component::IsActiveAndEnabled() const {
    return !m_destroyed && m_enabledNotified;
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
    return Host::Current().Start(this, std::move(routine), std::move(name));
}

void Component::StopRoutine(const RoutineHandle& handle) {
    if (handle) handle->Stop();
}

void Component::StopAllRoutines() {
    // The loop walks a moved-out list, so a Stop that leads back to m_routines cannot invalidate
    // it.
    auto routines = std::move(m_routines);
    m_routines.clear();
    for (auto& r : routines) r->Stop();
}

void Component::ReadFields(const nlohmann::json&, FieldContext&) {}

}  // namespace host
