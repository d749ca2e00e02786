#pragma once
#include "platform/host/Component.h"
#include "platform/lua/Ref.h"
#include "widgets/TweenSpan.h"

namespace Lumara {

// Moves its object's progress bar (or, without one, its sprite's fill
// amount) from a start to an end value over `duration` seconds.
// Template field: "duration".
class CustomSliderValueTween : public host::Component {
public:
    float duration = 0.5f;

    void StartSliderFade(float startValue, float endValue, luab::Ref luaCallback, luab::Ref luaCaller);

    const TweenSpan& Span() const { return m_span; }

    void OnUpdate() override;
    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void Put(float value);

    float m_start = 0;
    float m_end = 0;
    luab::Ref m_luaCallback;
    luab::Ref m_luaCaller;
    TweenSpan m_span;
};

}  // namespace Lumara
