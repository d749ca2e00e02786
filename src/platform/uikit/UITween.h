#pragma once
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

enum class TweenStyle { Once = 0, Loop = 1, PingPong = 2 };
enum class TweenMethod { Linear = 0, EaseIn = 1, EaseOut = 2, EaseInOut = 3, Curve = 4 };

// The base of the toolkit's tweens: a factor that runs from 0 to 1 (or back)
// over `duration` seconds after `delay`, shaped by the method, and a value
// that derived tweens put between their from and to. A once tween turns
// itself off at its end and runs its finished list; loop and ping-pong tweens
// run forever.
// Template fields: "duration", "delay", "style", "method", "animationCurve",
// "tweenGroup", "ignoreTimeScale", "onFinished" (template bindings).
class UITween : public host::Component, public UIDumpSource {
public:
    float Duration() const { return m_duration; }
    // A negative duration counts as 0: the tween jumps to its end.
    void SetDuration(float seconds) { m_duration = seconds < 0 ? 0 : seconds; }
    float delay = 0;
    TweenStyle Style() const { return m_style; }
    // Out of range: std::invalid_argument, nothing changes.
    void SetStyle(int style);
    void SetStyle(TweenStyle style) { SetStyle(static_cast<int>(style)); }
    TweenMethod Method() const { return m_method; }
    void SetMethod(int method);
    void SetMethod(TweenMethod method) { SetMethod(static_cast<int>(method)); }
    host::AnimationCurve animationCurve = host::AnimationCurve::Linear(0, 0, 1, 1);
    int tweenGroup = 0;
    bool ignoreTimeScale = true;

    // The time progress, 0 to 1, before the method shapes it.
    float TweenFactor() const { return m_factor; }
    void SetTweenFactor(float factor);
    // Whether it runs towards to (true) or towards from.
    bool Forward() const { return m_direction > 0; }

    // Back to the beginning of the current direction, value included, delay
    // waiting again.
    void ResetToBeginning();
    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Turns the tween on in that direction from where it is.
    void Play(bool forward);
    // Jumps to the end of the current direction (the value too).
    void Finish();
    // The value at a time factor: shapes it and hands it to OnSample.
    void Sample(float factor, bool finished);

    UIEventDelegateList onFinished;

    // One frame's step; the host calls it from the update notice.
    void Step(float deltaTime);

    // The tweens of the group on `root`, and below it when asked (inactive
    // objects included: playing activates nothing).
    static std::vector<std::shared_ptr<UITween>> Group(host::SceneObject& root, int group,
                                                       bool includeChildren);

    void OnUpdate() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    // The shaped factor, 0 to 1 (a curve may leave that range).
    virtual void OnSample(float value, bool finished) = 0;

private:
    float Shape(float factor) const;

    float m_duration = 1;
    TweenStyle m_style = TweenStyle::Once;
    TweenMethod m_method = TweenMethod::Linear;
    float m_factor = 0;
    float m_direction = 1;
    float m_delayLeft = 0;
    bool m_delayArmed = true;
};

}  // namespace uikit
