#pragma once
#include <string>

#include "platform/animation/StateMachineBehaviour.h"

namespace LMPhysics {

// Sits on pose states of the character's state machine: entering one asks
// for the empty pose, leaving one asks for the pose trigger named after the
// state ("walk" left: "walkpose").
class SwitchPoseBehaviour : public host::StateMachineBehaviour {
public:
    static constexpr const char* PoseSuffix = "pose";
    // The name hash of "emptypose", computed once per run.
    static int EmptyPose();

    void OnStateEnter(host::Animator& animator, const host::AnimatorStateInfo& state, int layer) override;
    void OnStateExit(host::Animator& animator, const host::AnimatorStateInfo& state, int layer) override;

    // The hash of the last parameter whose name ends with the suffix and,
    // with every occurrence of the suffix removed, names `state`; 0 when
    // none does.
    static int PoseTriggerFor(const host::Animator& animator, const host::AnimatorStateInfo& state);
};

}  // namespace LMPhysics
