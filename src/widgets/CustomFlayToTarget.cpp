/*
 * Moves the object in a straight line at constant speed. StartAnim stores the end points and opens
 * the time span, then OnUpdate places the object by the span's progress until that reaches 1.
 */
#include "widgets/CustomFlayToTarget.h"

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"

namespace Lumara {

void CustomFlayToTarget::StartAnim(const glm::vec3& refVec, const glm::vec3& tarVec, bool endShow,
                                   bool endReturn, luab::Ref luaCallback, luab::Ref luaCaller) {
    WidgetRecord("CustomFlayToTarget.StartAnim");
    m_from = refVec;
    m_to = tarVec;
    m_endShow = endShow;
    m_endReturn = endReturn;
    m_luaCallback = std::move(luaCallback);
    m_luaCaller = std::move(luaCaller);
    // The duration is read here, so a later change to it leaves this flight alone. At zero or
    // below, the first update goes straight to the target.
    m_span.Begin(duration);
    if (!Object()) return;
    Object()->transform().SetPosition(refVec);
    Object()->SetActive(true);
}

void CustomFlayToTarget::OnUpdate() {
    if (!m_span.running || !Object()) return;
    const float t = m_span.Progress();
    // From x 100 to x 300, a progress of 0.25 gives 150.
    Object()->transform().SetPosition(m_from + (m_to - m_from) * t);
    if (t >= 1.0f) m_span.running = false;
}

void CustomFlayToTarget::OnDestroy() {
    m_luaCallback = {};
    m_luaCaller = {};
}

void CustomFlayToTarget::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    duration = host::FloatField(fields, "duration", duration);
}

nlohmann::json CustomFlayToTarget::WriteFields() const {
    return {{"duration", duration}};
}

}  // namespace Lumara
