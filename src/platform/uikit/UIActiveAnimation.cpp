#include "platform/uikit/UIActiveAnimation.h"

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
                                                           AnimationDirection /*direction*/,
                                                           EnableCondition enable, DisableCondition disable) {
    if (!animator || !animator->Object()) return nullptr;
    auto& object = *animator->Object();
    if (!object.ActiveInHierarchy()) {
        if (enable == EnableCondition::DoNothing) return nullptr;
        if (enable == EnableCondition::EnableThenPlay) object.SetActive(true);
    }
    // Clips play forward only: the animator has no backward time, so a
    // reverse or toggle request plays the clip from its start as well.
    if (!animator->Play(clipName, -1, 0)) return nullptr;
    auto player = object.GetComponent<UIActiveAnimation>();
    if (!player) player = object.AddComponent<UIActiveAnimation>();
    player->m_animator = std::static_pointer_cast<host::Animator>(animator->shared_from_this());
    player->m_clip = clipName;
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
    if (info.normalizedTime < 1.0f) return;
    m_playing = false;
    onFinished.Execute(this);
    if (m_disable == DisableCondition::DisableAfterForward && Object()) Object()->SetActive(false);
}

}  // namespace uikit
