/*
 * Fires animator triggers as pose states come and go: the empty pose on entry, and on exit the
 * trigger whose name matches the state being left. The match is made by name against the
 * animator's parameters at each exit.
 */
#include "character/SwitchPoseBehaviour.h"

#include <string_view>

#include "platform/animation/Animator.h"

namespace LMPhysics {

namespace {

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string WithoutEvery(std::string text, std::string_view part) {
    // The search resumes at the cut, so text joined by an erase is not matched across it:
    // "poposese" becomes "pose" and stays so. `part` must not be empty, or the loop would not
    // advance.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

}  // namespace

int SwitchPoseBehaviour::EmptyPose() {
    static const int hash = host::Animator::StringToHash("emptypose");
    return hash;
}

void SwitchPoseBehaviour::OnStateEnter(host::Animator& animator, const host::AnimatorStateInfo&, int) {
    animator.SetTrigger(EmptyPose());
}

void SwitchPoseBehaviour::OnStateExit(host::Animator& animator, const host::AnimatorStateInfo& state, int) {
    animator.SetTrigger(PoseTriggerFor(animator, state));
}

int SwitchPoseBehaviour::PoseTriggerFor(const host::Animator& animator,
                                        const host::AnimatorStateInfo& state) {
    int trigger = 0;
    // There is no early exit, which is what lets a later match replace an earlier one.
    for (const auto& parameter : animator.Parameters())
        if (EndsWith(parameter.name, PoseSuffix) && state.IsName(WithoutEvery(parameter.name, PoseSuffix)))
            trigger = parameter.nameHash;
    return trigger;
}

}  // namespace LMPhysics
