#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/animation/AnimationClip.h"
#include "platform/host/Component.h"
#include "platform/host/Routine.h"

namespace host {
class Animator;
class AnimatorOverrideController;
class SceneObject;
}  // namespace host

namespace FrameWork {

// Plays animator states on UI objects for the scripts, optionally with the
// object's panel deaf to input while the clip plays, and calls the script
// back once the clip's length has passed in game time. One per animated
// object, added there on demand by the static play operations.
class UIAnimationHelper : public host::Component {
public:
    // What runs when a play ends: the script's callback with its caller and
    // parameter, bound by the bindings.
    using Completion = std::function<void()>;

    bool bPlaying = false;
    std::string mAnimName;

    std::shared_ptr<host::Animator> GetAnimator() const { return m_animator.lock(); }
    void SetAnimator(const std::shared_ptr<host::Animator>& anim);

    static void StopAnim(host::Animator* animator);
    static void SivrelActiveAnimation(host::Animator* animator, const std::string& animName,
                                      bool forward = true, Completion luaCallback = {},
                                      bool disableEvent = true);
    static void PlayAnimationStopBefore(host::Animator* animator, const std::string& animName,
                                        Completion luaCallback = {}, bool disableEvent = true);
    static void PlayAnimation(host::Animator* animator, const std::string& animName,
                              Completion luaCallback = {}, bool disableEvent = true);
    static void PlayAnimation(host::Animator* animator, const std::string& animName, bool reverse);
    void PlayAnimation(const std::string& animName, Completion luaCallback, bool disableEvent);

    bool IsPlaying() const { return bPlaying; }
    const std::string& GetPlayingAnimName() const { return mAnimName; }

    static bool ReplaceAnimatorStateAnimClip(host::Animator* animator, const std::string& stateName,
                                             const host::ClipPtr& animClip, int layerIdx);
    static void OverrideAnimatorController(
        host::Animator* animator, const std::shared_ptr<host::AnimatorOverrideController>& controller);
    static void SetOverrideControllerClip(host::AnimatorOverrideController* controller,
                                          const std::string& name, const host::ClipPtr& clip);
    static void SmoothSetAnimatorLayerWeight(host::Animator* animator, int layerIdx, float targetVal);
    static bool IsCurStateNameSame(host::Animator* animator, int layerIdx, const std::string& name);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    host::Routine Run(std::string animName, Completion luaCallback, bool disableEvent);
    void Block();
    // Gives input back to the panel blocked by this helper, if any; the
    // panel is remembered because the animated object may be gone by then.
    void Unblock();

    std::weak_ptr<host::Animator> m_animator;
    std::weak_ptr<host::SceneObject> m_blockedPanel;
};

}  // namespace FrameWork
