#include "platform/uikit/UIActiveAnimation.h"

#include <algorithm>
#include <stdexcept>

#include "platform/animation/Animator.h"
#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"

namespace uikit {

std::shared_ptr<UIActiveAnimation> UIActiveAnimation::Play(host::Animator* animator,
                                                           const std::string& clipName, int direction,
                                                           int enable, int disable) {
    if (direction < -1 || direction > 1)
        throw std::invalid_argument("animation direction out of range: " + std::to_string(direction));
    if (enable < 0 || enable > 2)
        throw std::invalid_argument("enable condition out of range: " + std::to_string(enable));
    if (disable < -1 || disable > 1)
        throw std::invalid_argument("disable condition out of range: " + std::to_string(disable));
    return Play(animator, clipName, static_cast<AnimationDirection>(direction),
                static_cast<EnableCondition>(enable), static_cast<DisableCondition>(disable));
}

std::shared_ptr<UIActiveAnimation> UIActiveAnimation::Play(host::Animator* animator,
                                                           const std::string& clipName,
                                                           AnimationDirection direction,
                                                           EnableCondition enable, DisableCondition disable) {
    if (!animator || !animator->Object()) return nullptr;
    auto& object = *animator->Object();
    if (!object.ActiveInHierarchy()) {
        if (enable == EnableCondition::DoNothing) return nullptr;
        if (enable == EnableCondition::EnableThenPlay) object.SetActive(true);
    }
    auto player = object.GetComponent<UIActiveAnimation>();
    // A toggle turns the clip this player ran last around where it stands
    // now, so a panel closed half-way through opening closes from there.
    bool forward = direction != AnimationDirection::Reverse;
    float at = forward ? 0.0f : 1.0f;
    if (direction == AnimationDirection::Toggle) {
        const bool same = player && player->m_clip == clipName;
        forward = !(same && player->m_forward);
        const auto info = animator->GetCurrentAnimatorStateInfo(0);
        at = forward ? 0.0f : 1.0f;
        if (same && info.IsName(clipName)) at = std::clamp(info.normalizedTime, 0.0f, 1.0f);
    }
    const bool played = forward ? animator->Play(clipName, -1, at) : animator->PlayBackward(clipName, -1, at);
    if (!played) return nullptr;
    if (!player) player = object.AddComponent<UIActiveAnimation>();
    player->m_animator = std::static_pointer_cast<host::Animator>(animator->shared_from_this());
    player->m_clip = clipName;
    player->m_forward = forward;
    player->m_disable = disable;
    player->m_playing = true;
    player->m_playFrame = host::Host::Current().Time().frameCount;
    player->SetEnabled(true);
    return player;
}

void UIActiveAnimation::OnUpdate() {
    if (!m_playing) return;
    auto animator = m_animator.lock();
    if (!animator) {
        m_playing = false;
        return;
    }
    // The animator takes a play request at its next phase; until one has
    // run, the state it reports is the one before (maybe this same clip,
    // already ended).
    if (host::Host::Current().Time().frameCount < m_playFrame + 2) return;
    const auto info = animator->GetCurrentAnimatorStateInfo(0);
    // Another state took over before the clip ended: nothing to finish.
    if (!info.IsName(m_clip)) return;
    // Sums of frame times stop a hair short of an end they reach on paper.
    constexpr float kSlack = 1e-5f;
    if (m_forward ? info.normalizedTime < 1.0f - kSlack : info.normalizedTime > kSlack) return;
    m_playing = false;
    onFinished.Execute(this);
    const auto disableAfter =
        m_forward ? DisableCondition::DisableAfterForward : DisableCondition::DisableAfterReverse;
    if (m_disable == disableAfter && Object()) Object()->SetActive(false);
}

}  // namespace uikit
