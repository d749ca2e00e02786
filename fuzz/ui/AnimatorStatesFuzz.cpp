// Feeds arbitrary bytes to the ".controller" reader with the UI's state
// behaviours registered, then enters every state of every layer on an object
// that carries a 2D skeleton, so "SkeletalAnimator" entries with any fields
// run their state entry; a bad controller may only fail with
// std::runtime_error. The behaviour is built in with the animation library
// alone, which is all it needs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/SkeletonData.h"
#include "platform/host/Host.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "ui/SkeletalAnimator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static host::Host* h = [] {
        auto* made = new host::Host();
        host::AnimationModule::Install(*made);
        host::StateMachineBehaviour::Register<FrameWork::SkeletalAnimator>("SkeletalAnimator");
        return made;
    }();
    static const auto skeleton = host::SkeletonData::Read(
        "fuzz.skel",
        R"({"animations": [{"name": "idle", "duration": 1}, {"name": "run", "duration": 0.4}]})");
    std::shared_ptr<host::AnimatorController> controller;
    try {
        controller = host::AnimatorController::Read("fuzz/fuzz.controller",
                                                    std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    auto object = h->CreateObject("fuzz");
    auto skeletal = object->AddComponent<host::SkeletalAnimation>();
    skeletal->skeletonDataAsset = skeleton;
    skeletal->Initialize(true);
    auto animator = object->AddComponent<host::Animator>();
    animator->SetController(controller);
    int layerIndex = 0;
    for (auto& layer : controller->Layers()) {
        for (auto& state : layer.states) {
            animator->Play(state.name, layerIndex, 0.0f);
            animator->Update(0.1f);
            skeletal->State()->Update(0.1);
        }
        ++layerIndex;
    }
    for (int i = 0; i < 3; ++i) animator->Update(0.25f);
    h->DestroyImmediate(object.get());
    return 0;
}
