/*
 * Moves a time factor between 0 and 1 and hands the shaped result to the derived tween. Each
 * update runs OnUpdate, Step, Sample and Shape in turn, ending in the derived OnSample. m_factor
 * always holds the progress before shaping, and the sign of m_direction says which end it runs to.
 * The delay is only armed by ResetToBeginning and Play; the next Step reads its length and counts
 * it down before the factor moves.
 */
#include "platform/uikit/UITween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UikitFields.h"
#include "platform/uikit/UikitRefFields.h"

namespace uikit {

void UITween::SetStyle(int style) {
    // The bound relies on PingPong being the last style, so a style added after it must replace it
    // here.
    if (style < 0 || style > static_cast<int>(TweenStyle::PingPong))
        throw std::invalid_argument("tween style out of range: " + std::to_string(style));
    m_style = static_cast<TweenStyle>(style);
}

void UITween::SetMethod(int method) {
    // Curve must stay the last method for this bound to hold.
    if (method < 0 || method > static_cast<int>(TweenMethod::Curve))
        throw std::invalid_argument("tween method out of range: " + std::to_string(method));
    m_method = static_cast<TweenMethod>(method);
}

void UITween::SetTweenFactor(float factor) {
    m_factor = std::clamp(factor, 0.0f, 1.0f);
    Sample(m_factor, false);
}

void UITween::ResetToBeginning() {
    m_factor = m_direction > 0 ? 0.0f : 1.0f;
    m_delayArmed = true;
    // Sampling now shows the starting value during the delay instead of after it.
    Sample(m_factor, false);
}

void UITween::Play(bool forward) {
    // Nothing is sampled here: a tween at 0.4 that is played in reverse waits for its delay, then
    // runs back from 0.4.
    m_direction = forward ? 1.0f : -1.0f;
    m_delayArmed = true;
    SetEnabled(true);
    // A tween already at the far end of the new direction starts it afresh.
    if ((forward && m_factor >= 1.0f) || (!forward && m_factor <= 0.0f)) m_factor = forward ? 0.0f : 1.0f;
}

void UITween::Finish() {
    m_factor = m_direction > 0 ? 1.0f : 0.0f;
    // Only the value jumps. Turning off and running onFinished are left to Step, which does both
    // for a once tween that is still enabled.
    Sample(m_factor, true);
}

float UITween::Shape(float factor) const {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (m_method) {
        case TweenMethod::Linear:
            return factor;
        case TweenMethod::EaseIn:
            return 1.0f - std::sin(0.5f * pi * (1.0f - factor));
        case TweenMethod::EaseOut:
            return std::sin(0.5f * pi * factor);
        case TweenMethod::EaseInOut: {
            // Slow at both ends: a factor of 0.25 gives about 0.09, 0.5 stays 0.5. The clamp
            // catches rounding at the ends.
            const float f = factor - std::sin(2.0f * pi * factor) / (2.0f * pi);
            return std::clamp(f, 0.0f, 1.0f);
        }
        case TweenMethod::Curve:
            return animationCurve.Evaluate(factor);
    }
    return factor;
}

void UITween::Sample(float factor, bool finished) {
    // The time is clamped, the shaped value is not, so a curve can overshoot its ends.
    OnSample(Shape(std::clamp(factor, 0.0f, 1.0f)), finished);
}

void UITween::Step(float deltaTime) {
    if (m_delayArmed) {
        m_delayArmed = false;
        // The delay is read here, not when armed, so a change made before the first step still
        // counts. A negative one is taken as 0.
        m_delayLeft = std::max(delay, 0.0f);
    }
    if (m_delayLeft > 0) {
        m_delayLeft -= deltaTime;
        if (m_delayLeft > 0) return;
        // The part of the frame beyond the delay goes to the tween: with 0.1 left and a frame of
        // 0.25, it moves on by 0.15.
        deltaTime = -m_delayLeft;
        m_delayLeft = 0;
    }
    // A duration of 0 moves a whole unit at once, which also keeps it out of the division below.
    const bool jump = m_duration <= 0;
    m_factor += jump ? m_direction : m_direction * deltaTime / m_duration;
    switch (m_style) {
        // Taking off the floor keeps the overshoot in either direction: 1.2 becomes 0.2, and -0.2
        // becomes 0.8. Exactly 1 is left alone, so the end value can be sampled.
        case TweenStyle::Loop:
            if (jump)
                m_factor = m_direction > 0 ? 1.0f : 0.0f;
            else if (m_factor > 1.0f || m_factor < 0.0f)
                m_factor -= std::floor(m_factor);
            break;
        case TweenStyle::PingPong:
            if (jump) {
                m_factor = m_direction > 0 ? 1.0f : 0.0f;
                // The flip comes after the end is chosen, so the next step jumps to the opposite
                // end.
                m_direction = -m_direction;
            } else {
                // A frame may cross an end: reflect what it overshot.
                while (m_factor > 1.0f || m_factor < 0.0f) {
                    // 1.3 comes back as 0.7 with the direction turned. 2.3 becomes -0.3 and then
                    // 0.3, turning twice, so it keeps its direction.
                    m_factor = m_factor > 1.0f ? 2.0f - m_factor : -m_factor;
                    m_direction = -m_direction;
                }
            }
            break;
        case TweenStyle::Once:
            if (m_direction > 0 ? m_factor >= 1.0f : m_factor <= 0.0f) {
                m_factor = std::clamp(m_factor, 0.0f, 1.0f);
                Sample(m_factor, true);
                // Turned off before the listeners run, so one that calls Play again leaves the
                // tween on. The return avoids a second sample with finished false.
                SetEnabled(false);
                onFinished.Execute(this);
                return;
            }
            break;
    }
    Sample(m_factor, false);
}

void UITween::OnUpdate() {
    const auto& clock = host::Host::Current().Time();
    Step(static_cast<float>(ignoreTimeScale ? clock.unscaledDeltaTime : clock.deltaTime));
}

std::vector<std::shared_ptr<UITween>> UITween::Group(host::SceneObject& root, int group,
                                                     bool includeChildren) {
    std::vector<std::shared_ptr<UITween>> tweens;
    if (includeChildren)
        root.GetComponentsInChildren<UITween>(tweens, true);
    else
        tweens = root.GetComponents<UITween>();
    // Tweens of every group are collected first; this drops the others and keeps the order of the
    // rest.
    std::erase_if(tweens, [group](const auto& t) { return t->tweenGroup != group; });
    return tweens;
}

void UITween::DumpInto(nlohmann::ordered_json& out) const {
    out["tweenFactor"] = m_factor;
    out["forward"] = Forward();
    out["style"] = static_cast<int>(m_style);
    out["tweenGroup"] = tweenGroup;
}

void UITween::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    float duration = m_duration;
    ReadFloat(fields, "duration", duration);
    // Goes through the setter so that a negative duration in the fields becomes 0.
    SetDuration(duration);
    ReadFloat(fields, "delay", delay);
    ReadBool(fields, "ignoreTimeScale", ignoreTimeScale);
    // The setters refuse numbers outside the enums, which the switches in Step and Shape have no
    // case for.
    SetStyle(host::IntegerField<int>(fields, "style", static_cast<int>(m_style)));
    SetMethod(host::IntegerField<int>(fields, "method", static_cast<int>(m_method)));
    tweenGroup = host::IntegerField<int>(fields, "tweenGroup", tweenGroup);
    if (fields.contains("animationCurve"))
        animationCurve = host::AnimationCurve::FromJson(fields["animationCurve"], "animationCurve");
    ReadDelegates(fields, "onFinished", context, onFinished);
}

nlohmann::json UITween::WriteFields() const {
    // The factor is written for information only: ReadFields does not take it back.
    return {{"duration", m_duration},
            {"delay", delay},
            {"style", static_cast<int>(m_style)},
            {"method", static_cast<int>(m_method)},
            {"tweenGroup", tweenGroup},
            {"ignoreTimeScale", ignoreTimeScale},
            {"animationCurve", animationCurve.ToJson()},
            {"tweenFactor", m_factor}};
}

}  // namespace uikit
