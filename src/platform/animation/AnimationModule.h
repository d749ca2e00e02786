#pragma once
#include <nlohmann/json.hpp>

namespace host {

class Host;

// Puts the animation layer into a host: the component types "Animator",
// "Animation", "TimelinePlayer", "SkeletalAnimation", "VirtualCamera",
// "CameraBrain", "ParticleSystem" and "ParticleRenderer", the asset makers of
// ".controller", ".overrideController", ".playable" and ".skel", and the
// animation phase right after the routines of each frame. Called after
// GraphicsModule::Install; a second call into the same host changes nothing.
class AnimationModule {
public:
    static void Install(Host& host);
    // The state of every animator, timeline player and skeletal animation.
    static nlohmann::json DumpState();
};

}  // namespace host
