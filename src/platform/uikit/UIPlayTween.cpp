/*
 * Turns click, hover and press events into one run of a tween group and reports when that run is
 * over. OnUIEvent matches the event against the trigger and calls Play, which starts the tweens
 * and hooks a finish callback onto each. Those callbacks lead to OnTweenFinished, which runs the
 * finished list once none of the remembered tweens is still enabled.
 */
#include "platform/uikit/UIPlayTween.h"

#include <stdexcept>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UITween.h"
#include "platform/uikit/UikitFields.h"
#include "platform/uikit/UikitRefFields.h"

namespace uikit {

void UIPlayTween::SetTrigger(int trigger) {
    if (trigger < 0 || trigger > static_cast<int>(PlayTweenTrigger::OnPressFalse))
        throw std::invalid_argument("play-tween trigger out of range: " + std::to_string(trigger));
    m_trigger = static_cast<PlayTweenTrigger>(trigger);
}

void UIPlayTween::Play(bool forward) {
    auto target = tweenTarget.lock();
    host::SceneObject* root = target ? target.get() : Object();
    if (!root) return;
    // Starts a new run: with no tween in the group m_playing stays false, and the finished list
    // does not run.
    m_playingTweens.clear();
    m_playing = false;
    for (auto& tween : UITween::Group(*root, tweenGroup, includeChildren)) {
        // Tagged by this player, so playing again adds no second entry.
        std::weak_ptr<UIPlayTween> self = std::static_pointer_cast<UIPlayTween>(shared_from_this());
        // The callback holds the player weakly, so a tween that outlives it calls nothing.
        tween->onFinished.Add(
            [self] {
                if (auto player = self.lock()) player->OnTweenFinished();
            },
            this);
        tween->Play(forward);
        m_playingTweens.push_back(tween);
        m_playing = true;
    }
}

// Called for each tween that ends. A tween that no longer exists counts as ended, and m_playing
// drops calls that come after the run was reported.
void UIPlayTween::OnTweenFinished() {
    if (!m_playing) return;
    for (const auto& weak : m_playingTweens)
        if (auto tween = weak.lock(); tween && tween->Enabled()) return;
    // Cleared before the list runs, so an entry that calls Play again keeps its new playing state.
    m_playing = false;
    onFinished.Execute(this);
}

void UIPlayTween::OnUIEvent(std::string_view name, const UIEventValue& value) {
    // Null when the event carries no bool; hover and press events are then ignored.
    const bool* flag = std::get_if<bool>(&value);
    using T = PlayTweenTrigger;
    if (name == "OnClick") {
        if (m_trigger == T::OnClick) Play(true);
    } else if (name == "OnHover" && flag) {
        // OnHover passes the flag on as the direction, while OnHoverTrue and OnHoverFalse answer
        // one flag value and play forward. Press works the same way.
        if (m_trigger == T::OnHover)
            Play(*flag);
        else if (m_trigger == (*flag ? T::OnHoverTrue : T::OnHoverFalse))
            Play(true);
    } else if (name == "OnPress" && flag) {
        if (m_trigger == T::OnPress)
            Play(*flag);
        else if (m_trigger == (*flag ? T::OnPressTrue : T::OnPressFalse))
            Play(true);
    }
}

void UIPlayTween::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    tweenGroup = host::IntegerField<int>(fields, "tweenGroup", tweenGroup);
    ReadBool(fields, "includeChildren", includeChildren);
    SetTrigger(host::IntegerField<int>(fields, "trigger", static_cast<int>(m_trigger)));
    ReadObject(fields, "tweenTarget", context, tweenTarget);
    ReadDelegates(fields, "onFinished", context, onFinished);
}

nlohmann::json UIPlayTween::WriteFields() const {
    return {{"tweenGroup", tweenGroup},
            {"includeChildren", includeChildren},
            {"trigger", static_cast<int>(m_trigger)}};
}

}  // namespace uikit
