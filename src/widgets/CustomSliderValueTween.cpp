/*
 * Runs a number from a start to an end value and shows it on the object's bar or sprite.
 * StartSliderFade opens the span and shows the first value, OnUpdate interpolates, and both write
 * through Put.
 */
#include "widgets/CustomSliderValueTween.h"

#include <string>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UISprite.h"

namespace Lumara {

void CustomSliderValueTween::StartSliderFade(float startValue, float endValue, luab::Ref luaCallback,
                                             luab::Ref luaCaller) {
    WidgetRecord("CustomSliderValueTween.StartSliderFade",
                 std::to_string(startValue) + " " + std::to_string(endValue));
    m_start = startValue;
    m_end = endValue;
    m_luaCallback = std::move(luaCallback);
    m_luaCaller = std::move(luaCaller);
    m_span.Begin(duration);
    // Shows the start value at once instead of leaving the old one visible until the next update.
    Put(startValue);
}

void CustomSliderValueTween::OnUpdate() {
    if (!m_span.running) return;
    const float t = m_span.Progress();
    // From 0.2 to 0.8, half the duration gives 0.5. The value is written before the span stops, so
    // the end value is shown too.
    Put(m_start + (m_end - m_start) * t);
    if (t >= 1.0f) m_span.running = false;
}

void CustomSliderValueTween::Put(float value) {
    if (!Object()) return;
    // The bar is looked up first, so a sprite on the same object is not filled directly when a bar
    // exists.
    if (auto bar = Object()->GetComponent<uikit::UIProgressBar>())
        bar->SetValue(value);
    else if (auto sprite = Object()->GetComponent<uikit::UISprite>())
        sprite->SetFillAmount(value);
}

void CustomSliderValueTween::OnDestroy() {
    m_luaCallback = {};
    m_luaCaller = {};
}

void CustomSliderValueTween::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    duration = host::FloatField(fields, "duration", duration);
}

nlohmann::json CustomSliderValueTween::WriteFields() const {
    return {{"duration", duration}};
}

}  // namespace Lumara
