#pragma once
#include <string>

#include "platform/animation/StateMachineBehaviour.h"

namespace FrameWork {

// Set on animator states: entering the state starts a looping 2D skeletal
// animation on the animator's object. Fields "animationName", "speed".
class SkeletalAnimator : public host::StateMachineBehaviour {
public:
    std::string animationName;
    float speed = 1;

    void ReadFields(const nlohmann::json& fields) override;
    void OnStateEnter(host::Animator& animator, const host::AnimatorStateInfo& state, int layer) override;
};

}  // namespace FrameWork
