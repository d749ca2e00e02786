#pragma once
#include <memory>
#include <string>

#include "platform/host/Component.h"
#include "platform/uikit/UIEventDelegate.h"

namespace host {
class Animator;
}

namespace uikit {

enum class AnimationDirection { Reverse = -1, Toggle = 0, Forward = 1 };
enum class EnableCondition { DoNothing = 0, EnableThenPlay = 1, IgnoreDisabledState = 2 };
enum class DisableCondition { DisableAfterReverse = -1, DoNotDisable = 0, DisableAfterForward = 1 };

// Plays one clip of an animator forward to its end, or backward from its end
// to its start (a toggle turns this player's last play of the same clip
// around), then runs its finished list once and turns the object off when
// the disable condition names the direction that ended. It lives on the
// animator's object; Play adds it there when missing.
class UIActiveAnimation : public host::Component {
public:
    // Null when the object is off and the enable condition is DoNothing, or
    // for a missing animator or state (the animator logs the latter).
    static std::shared_ptr<UIActiveAnimation> Play(host::Animator* animator, const std::string& clipName,
                                                   AnimationDirection direction, EnableCondition enable,
                                                   DisableCondition disable);
    // The same with the conditions as numbers; values out of range throw
    // std::invalid_argument and play nothing.
    static std::shared_ptr<UIActiveAnimation> Play(host::Animator* animator, const std::string& clipName,
                                                   int direction, int enable, int disable);

    UIEventDelegateList onFinished;

    bool IsPlaying() const { return m_playing; }
    // The direction of the last play: forward, or backward from the end.
    bool IsForward() const { return m_forward; }
    const std::string& ClipName() const { return m_clip; }

    void OnUpdate() override;

private:
    std::weak_ptr<host::Animator> m_animator;
    std::string m_clip;
    DisableCondition m_disable = DisableCondition::DoNotDisable;
    bool m_forward = true;
    bool m_playing = false;
    long long m_playFrame = 0;
};

}  // namespace uikit
