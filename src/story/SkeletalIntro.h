#pragma once
#include <string>

#include "platform/host/Component.h"

namespace host {
class SkeletalAnimation;
class SkeletalState;
}  // namespace host

namespace Lumara {

// The intro of a story screen on its object's 2D skeletal animation,
// track 0: AnimStart once, DurationStart seconds later AnimIdle looping.
// It starts with the component and again each time the component is
// switched on; switching it off stops it (the host stops routines only
// when the object goes inactive).
// Template fields: "AnimStart", "DurationStart", "AnimIdle".
class SkeletalIntro : public host::Component {
public:
    std::string AnimStart;
    float DurationStart = 0.0f;
    std::string AnimIdle;

    // Starts the intro over; one already under way stops first.
    void StartIntro();
    void StopIntro();

    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    // Null when the object has no initialised skeletal animation.
    host::SkeletalState* Skeleton() const;
    void Play(const std::string& name, bool loop) const;

private:
    host::Routine Intro();

    bool m_begun = false;
    std::weak_ptr<host::SkeletalAnimation> m_skeleton;
    host::RoutineHandle m_intro;
};

}  // namespace Lumara
