/*
 * Connects the animation layer to a host in one call: it registers the component types by name,
 * ties asset suffixes to the code that reads them, and adds the phase that drives the components.
 * Afterwards the host's own frame does the work by calling AnimationDriven::RunPhase.
 */
#include "platform/animation/AnimationModule.h"

#include "platform/animation/Animator.h"
#include "platform/animation/CameraBrain.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/animation/VirtualCamera.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"

namespace host {

void AnimationModule::Install(Host& host) {
    auto& registry = host.Registry();
    // One name stands for the whole installation. Without this test a second call would add the
    // phase again, and components would advance twice per frame.
    if (registry.Has("Animator")) return;
    registry.Register<Animator>("Animator");
    registry.Register<LegacyAnimation>("Animation");
    registry.Register<TimelinePlayer>("TimelinePlayer");
    registry.Register<SkeletalAnimation>("SkeletalAnimation");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<CameraBrain>("CameraBrain");
    registry.Register<ParticleSystem>("ParticleSystem");
    registry.Register<ParticleRenderer>("ParticleRenderer");
    RegisterAssetMaker(".controller", AssetKind::AnimatorController,
                       [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                           return AnimatorController::Read(path, bytes);
                       });
    // The one maker here that passes its loader on, because an override controller is read
    // together with another asset, its base.
    RegisterAssetMaker(".overrideController", AssetKind::OverrideController,
                       [](const std::string& path, const std::string& bytes, const AssetLoader& siblings) {
                           return AnimatorOverrideController::Read(path, bytes, siblings);
                       });
    RegisterAssetMaker(".playable", AssetKind::Timeline,
                       [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                           return TimelineAsset::Read(path, bytes);
                       });
    RegisterAssetMaker(".skel", AssetKind::SkeletonData,
                       [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                           return SkeletonData::Read(path, bytes);
                       });
    // The phase runs long after this call returns, so it carries a pointer to the host, which must
    // still be valid whenever the phase runs.
    Host* target = &host;
    host.AddPhaseAfterRoutines([target] { AnimationDriven::RunPhase(*target); });
}

nlohmann::json AnimationModule::DumpState() {
    return AnimationDriven::DumpAll();
}

}  // namespace host
