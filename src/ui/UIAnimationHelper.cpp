/*
 * Starts animator states and reports their end, by two routes. PlayAnimation with a completion
 * uses a helper component on the animator's object: it blocks the panel if asked, then the Run
 * routine plays the state, waits for the clip's length, unblocks and calls back.
 * SivrelActiveAnimation relies on the finished event of a UIActiveAnimation player and leaves
 * input alone. The bPlaying flag links the routine to OnEnable, OnDisable and OnDestroy, which
 * deal with a play that was cut short.
 */
#include "ui/UIAnimationHelper.h"

#include <algorithm>
#include <utility>

#include "framework/LMDebuger.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIActiveAnimation.h"
#include "platform/uikit/UIPanel.h"
#include "ui/UIHelper.h"

namespace FrameWork {

namespace {

bool Live(const host::Animator* animator) {
    // A pointer can outlast the destruction of its component or object, so a null check alone is
    // not enough.
    return animator && !animator->IsDestroyed() && animator->Object() && !animator->Object()->IsDestroyed();
}

std::shared_ptr<host::Animator> Hold(host::Animator* animator) {
    // Call only after Live has passed: the pointer is dereferenced here.
    return std::static_pointer_cast<host::Animator>(animator->shared_from_this());
}

// The clip's length when a clip has the state's name, else the longest
// clip seen before such a name (all of them when none has it).
float DurationOf(const std::vector<host::ClipPtr>& clips, const std::string& animName) {
    // With "a" of 0.5 s, "show" of 0.3 s and "b" of 2 s, "show" gives 0.3 and an unknown name
    // gives 2. No usable clips give 0.
    float longest = 0.0f;
    for (const auto& clip : clips) {
        if (!clip) continue;
        if (clip->Name() == animName) return clip->Length();
        longest = std::max(longest, clip->Length());
    }
    return longest;
}

}  // namespace

void UIAnimationHelper::SetAnimator(const std::shared_ptr<host::Animator>& anim) {
    // Stored weakly, so the helper never keeps an animator alive.
    m_animator = anim;
}

void UIAnimationHelper::OnCreate() {
    // An animator that was set earlier and still exists takes precedence over the one on the
    // object.
    if (m_animator.expired()) m_animator = Object()->GetComponent<host::Animator>();
}

void UIAnimationHelper::StopAnim(host::Animator* animator) {
    // Only disables the animator. A routine started by PlayAnimation keeps waiting, and still
    // unblocks and calls back at its end.
    if (Live(animator)) animator->SetEnabled(false);
}

void UIAnimationHelper::SivrelActiveAnimation(host::Animator* animator, const std::string& animName,
                                              bool forward, Completion luaCallback, bool /*disableEvent*/) {
    if (!Live(animator)) return;
    animator->SetEnabled(true);
    auto player = uikit::UIActiveAnimation::Play(
        animator, animName, forward ? uikit::AnimationDirection::Forward : uikit::AnimationDirection::Reverse,
        uikit::EnableCondition::IgnoreDisabledState, uikit::DisableCondition::DoNotDisable);
    if (!player) return;
    std::weak_ptr<host::Animator> weak = Hold(animator);
    // The player keeps its finished list between plays: this play's
    // completion replaces any earlier one and runs once.
    auto pending = std::make_shared<Completion>(std::move(luaCallback));
    // Shared between copies of the delegate, so they all see the same flag. It is set before
    // anything else runs, so a repeated finish event cannot call back twice.
    auto ran = std::make_shared<bool>(false);
    player->onFinished.Set(uikit::UIEventDelegate::Native([weak, pending, ran] {
        if (*ran) return;
        *ran = true;
        // Disabled before the callback, so that a new play started by the callback is not switched
        // off again.
        if (auto a = weak.lock(); a && !a->IsDestroyed()) a->SetEnabled(false);
        if (*pending) (*pending)();
    }));
}

void UIAnimationHelper::PlayAnimationStopBefore(host::Animator* animator, const std::string& animName,
                                                Completion luaCallback, bool disableEvent) {
    if (!Live(animator)) return;
    // PlayAnimation enables the animator again once it has found a controller and clips; without
    // them it stays off.
    animator->SetEnabled(false);
    PlayAnimation(animator, animName, std::move(luaCallback), disableEvent);
}

void UIAnimationHelper::PlayAnimation(host::Animator* animator, const std::string& animName,
                                      Completion luaCallback, bool disableEvent) {
    if (!Live(animator)) return;
    host::SceneObject* go = animator->Object();
    auto helper = go->GetComponent<UIAnimationHelper>();
    // Only a helper added here is given this animator. One already on the object plays the
    // animator it holds.
    if (!helper) {
        helper = go->AddComponent<UIAnimationHelper>();
        helper->SetAnimator(Hold(animator));
    }
    helper->PlayAnimation(animName, std::move(luaCallback), disableEvent);
}

void UIAnimationHelper::PlayAnimation(host::Animator* animator, const std::string& animName, bool reverse) {
    if (!Live(animator)) return;
    animator->SetEnabled(true);
    // Speed is written in both directions, so a forward play undoes the -1 left by an earlier
    // reverse one. Reverse starts at normalized time 1, the end of the state.
    animator->speed = reverse ? -1.0f : 1.0f;
    animator->Play(animName, 0, reverse ? 1.0f : 0.0f);
}

void UIAnimationHelper::PlayAnimation(const std::string& animName, Completion luaCallback,
                                      bool disableEvent) {
    auto animator = GetAnimator();
    if (!Live(animator.get()) || IsDestroyed()) return;
    auto controller = animator->Controller();
    // Checked before blocking, so a play refused here does not leave the panel without input. Its
    // completion is dropped.
    if (!controller || animator->AnimationClips().empty()) return;
    animator->SetEnabled(true);
    if (disableEvent) Block();
    StartRoutine(Run(animName, std::move(luaCallback), disableEvent), "UIAnimationHelper.PlayAnimation");
}

// Name and completion are taken by value because the routine outlives the caller's arguments while
// it waits.
host::Routine UIAnimationHelper::Run(std::string animName, Completion luaCallback, bool disableEvent) {
    auto animator = GetAnimator();
    if (!Live(animator.get())) co_return;
    const auto clips = animator->AnimationClips();
    mAnimName = animName;
    bPlaying = true;
    animator->Play(animName, 0, 0.0f);
    const float duration = DurationOf(clips, animName);
    // The wait must not keep a destroyed animator alive.
    animator.reset();
    co_await host::WaitSeconds{duration};
    // Input comes back before the callback, so a block made by a play that the callback starts is
    // not undone here.
    if (disableEvent) Unblock();
    if (luaCallback) luaCallback();
    bPlaying = false;
}

void UIAnimationHelper::Block() {
    uikit::UIPanel* panel = uikit::UIPanel::Find(transform());
    if (!panel) return;
    m_blockedPanel = panel->ObjectPtr();
    UIHelper::DisableResponse(panel->Object());
}

void UIAnimationHelper::Unblock() {
    // Emptying the handle makes a second call harmless, as when OnDestroy follows OnDisable. It
    // also stays empty if Block found no panel.
    auto panel = std::exchange(m_blockedPanel, {}).lock();
    if (panel && !panel->IsDestroyed()) UIHelper::EnableResponse(panel.get());
}

void UIAnimationHelper::OnEnable() {
    if (!bPlaying) return;
    // The play was cut short by the object going off: show its end state
    // and give input back; the script is not called for a play that never
    // ended.
    if (auto animator = GetAnimator(); Live(animator.get())) {
        animator->SetEnabled(true);
        // Normalized time 1 jumps straight to the last pose.
        animator->Play(mAnimName, 0, 1.0f);
    }
    m_blockedPanel.reset();
    UIHelper::EnableResponse(Object());
}

void UIAnimationHelper::OnDisable() {
    // An object switched off for good would otherwise leave its window deaf.
    if (bPlaying) Unblock();
}

void UIAnimationHelper::OnDestroy() {
    if (bPlaying) Unblock();
}

bool UIAnimationHelper::ReplaceAnimatorStateAnimClip(host::Animator* animator,
                                                     const std::string& /*stateName*/,
                                                     const host::ClipPtr& animClip, int layerIdx) {
    if (!Live(animator)) return false;
    // The clip to replace is the first one now playing on the layer; the state name is not
    // consulted.
    const auto current = animator->GetCurrentAnimatorClipInfo(layerIdx);
    auto base = animator->Controller();
    if (current.empty() || !current.front().clip || !base) {
        LMDebuger::LogError(" Can't get animClip to override");
        return false;
    }
    const host::ClipPtr& clip = current.front().clip;
    if (animClip && animClip->Name() == clip->Name()) return false;
    // The playing clip may itself be an override: map the base's clip it
    // stands in for.
    std::string original = clip->Name();
    // If "Idle" is overridden by "IdleRed" and "IdleRed" is playing, the loop finds "Idle".
    // Overriding "IdleRed" would have no effect, as the base has no clip of that name.
    if (auto running = animator->OverrideController()) {
        for (const auto& own : base->Clips())
            if (own && running->Get(own->Name()) == clip) {
                original = own->Name();
                break;
            }
    }
    auto replacement = std::make_shared<host::AnimatorOverrideController>(base);
    replacement->Set(original, animClip);
    animator->SetOverrideController(replacement);
    return true;
}

void UIAnimationHelper::OverrideAnimatorController(
    host::Animator* animator, const std::shared_ptr<host::AnimatorOverrideController>& controller) {
    if (!Live(animator) || !controller) return;
    auto running = animator->OverrideController();
    // Takes the base beneath a running override, so overrides do not stack on one another.
    controller->SetBase(running ? running->Base() : animator->Controller());
    animator->SetOverrideController(controller);
}

void UIAnimationHelper::SetOverrideControllerClip(host::AnimatorOverrideController* controller,
                                                  const std::string& name, const host::ClipPtr& clip) {
    if (controller) controller->Set(name, clip);
}

void UIAnimationHelper::SmoothSetAnimatorLayerWeight(host::Animator* animator, int layerIdx,
                                                     float targetVal) {
    // The weight is applied at once, without easing. With two layers, indices 0 and 1 pass and
    // others are ignored.
    if (Live(animator) && layerIdx >= 0 && layerIdx < animator->LayerCount())
        animator->SetLayerWeight(layerIdx, targetVal);
}

bool UIAnimationHelper::IsCurStateNameSame(host::Animator* animator, int layerIdx, const std::string& name) {
    if (!Live(animator) || layerIdx < 0 || layerIdx >= animator->LayerCount()) return false;
    return animator->GetCurrentAnimatorStateInfo(layerIdx).name == name;
}

}  // namespace FrameWork
