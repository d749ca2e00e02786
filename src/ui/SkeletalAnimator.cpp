/*
 * Starts a skeletal animation when an animator state is entered. ReadFields has to run before
 * OnStateEnter for the configured name and speed to apply.
 */
#include "ui/SkeletalAnimator.h"

#include "platform/animation/Animator.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/host/SceneObject.h"

namespace FrameWork {

// Missing or wrongly typed fields keep their present values; the type checks also keep `get` from
// throwing.
void SkeletalAnimator::ReadFields(const nlohmann::json& fields) {
    if (auto name = fields.find("animationName"); name != fields.end() && name->is_string())
        animationName = name->get<std::string>();
    if (auto s = fields.find("speed"); s != fields.end() && s->is_number()) speed = s->get<float>();
}

void SkeletalAnimator::OnStateEnter(host::Animator& animator, const host::AnimatorStateInfo& /*state*/,
                                    int /*layer*/) {
    host::SceneObject* go = animator.Object();
    auto skeletal = go ? go->GetComponent<host::SkeletalAnimation>() : nullptr;
    if (!skeletal || !skeletal->State()) return;
    // Plays on track 0, looping. The speed is set on the new entry alone, so other entries keep
    // theirs.
    if (auto entry = skeletal->State()->SetAnimation(0, animationName, true)) entry->timeScale = speed;
}

}  // namespace FrameWork
