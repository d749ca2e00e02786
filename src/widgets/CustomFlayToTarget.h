/*
 * Holds the state of one flight: its end points, end flags, script references and time span.
 * StartAnim replaces all of these together, and OnUpdate reads them on later frames.
 */
#pragma once
#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"
#include "widgets/TweenSpan.h"

namespace Lumara {

// Flies its object from a start to a target world position over `duration`
// seconds. Template field: "duration".
class CustomFlayToTarget : public host::Component {
public:
    float duration = 0.5f;

    // A call during a flight replaces it, and the object jumps to the new start.
    void StartAnim(const glm::vec3& refVec, const glm::vec3& tarVec, bool endShow, bool endReturn,
                   luab::Ref luaCallback, luab::Ref luaCaller);

    // Its running flag turns false in the update that places the object at the target.
    const TweenSpan& Span() const { return m_span; }
    bool EndShow() const { return m_endShow; }
    bool EndReturn() const { return m_endReturn; }

    void OnUpdate() override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    glm::vec3 m_from{0.0f};
    glm::vec3 m_to{0.0f};
    bool m_endShow = false;
    bool m_endReturn = false;
    luab::Ref m_luaCallback;
    luab::Ref m_luaCaller;
    TweenSpan m_span;
};

}  // namespace Lumara
