/*
 * Plays a start animation and then a looping idle one through a host routine, whose handle m_intro
 * lets a restart or a disable cancel it.
 */
#include "story/SkeletalIntro.h"

#include "platform/animation/SkeletalAnimation.h"
#include "platform/uikit/UikitFields.h"

namespace Lumara {

host::SkeletalState* SkeletalIntro::Skeleton() const {
    auto skeleton = m_skeleton.lock();
    return skeleton && !skeleton->IsDestroyed() ? skeleton->State() : nullptr;
}

void SkeletalIntro::Play(const std::string& name, bool loop) const {
    if (auto* state = Skeleton()) state->SetAnimation(0, name, loop);
}

void SkeletalIntro::OnStart() {
    m_skeleton = GetComponent<host::SkeletalAnimation>();
    m_begun = true;
    StartIntro();
}

void SkeletalIntro::OnEnable() {
    // An enable before OnStart is ignored: the skeleton has not been looked up yet, and OnStart
    // begins the intro itself.
    if (m_begun) StartIntro();
}

void SkeletalIntro::OnDisable() {
    StopIntro();
}

void SkeletalIntro::StopIntro() {
    if (m_intro) StopRoutine(m_intro);
    m_intro.reset();
}

void SkeletalIntro::StartIntro() {
    StopIntro();
    m_intro = StartRoutine(Intro(), "SkeletalIntro");
}

host::Routine SkeletalIntro::Intro() {
    Play(AnimStart, false);
    // The skeleton is looked up again for the idle animation after the wait, so one destroyed
    // meanwhile only makes that Play do nothing.
    co_await host::WaitSeconds{DurationStart};
    Play(AnimIdle, true);
}

void SkeletalIntro::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    uikit::ReadText(fields, "AnimStart", AnimStart);
    uikit::ReadFloat(fields, "DurationStart", DurationStart);
    uikit::ReadText(fields, "AnimIdle", AnimIdle);
}

nlohmann::json SkeletalIntro::WriteFields() const {
    return {{"AnimStart", AnimStart}, {"DurationStart", DurationStart}, {"AnimIdle", AnimIdle}};
}

}  // namespace Lumara
