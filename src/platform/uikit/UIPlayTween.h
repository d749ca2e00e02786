#pragma once
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIEventReceiver.h"

namespace uikit {

class UITween;

enum class PlayTweenTrigger {
    OnClick = 0,
    OnHover = 1,
    OnPress = 2,
    OnHoverTrue = 3,
    OnHoverFalse = 4,
    OnPressTrue = 5,
    OnPressFalse = 6,
};

// Plays the tweens of one group on its target (and below it, when asked)
// when its trigger happens on its own object, or when told; its finished
// list runs once all the tweens it played have ended.
// Template fields: "tweenGroup", "includeChildren", "trigger", "tweenTarget"
// (an object reference), "onFinished" (template bindings).
class UIPlayTween : public host::Component, public UIEventReceiver {
public:
    // The object whose tweens play; its own object when unset.
    std::weak_ptr<host::SceneObject> tweenTarget;
    int tweenGroup = 0;
    bool includeChildren = false;
    PlayTweenTrigger Trigger() const { return m_trigger; }
    // Out of range: std::invalid_argument, nothing changes.
    void SetTrigger(int trigger);

    UIEventDelegateList onFinished;

    void Play(bool forward);
    bool IsPlaying() const { return m_playing; }

    void OnUIEvent(std::string_view name, const UIEventValue& value) override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    void OnTweenFinished();

    PlayTweenTrigger m_trigger = PlayTweenTrigger::OnClick;
    std::vector<std::weak_ptr<UITween>> m_playingTweens;
    bool m_playing = false;
};

}  // namespace uikit
