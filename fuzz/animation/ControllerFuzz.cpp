// Feeds arbitrary bytes to the ".controller" reader, then runs what it read
// on an animator for a few steps; a bad one may only fail with
// std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/animation/AnimationModule.h"
#include "platform/animation/Animator.h"
#include "platform/host/Host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<host::AnimatorController> controller;
    try {
        controller = host::AnimatorController::Read("fuzz/fuzz.controller",
                                                    std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    static host::Host* h = [] {
        auto* made = new host::Host();
        host::AnimationModule::Install(*made);
        return made;
    }();
    auto object = h->CreateObject("fuzz");
    auto animator = object->AddComponent<host::Animator>();
    animator->SetController(controller);
    for (auto& p : controller->Parameters()) animator->SetTrigger(p.nameHash);
    for (auto& layer : controller->Layers())
        if (!layer.states.empty()) animator->Play(layer.states.back().name, -1, 0.5f);
    for (int i = 0; i < 4; ++i) animator->Update(0.25f);
    h->DestroyImmediate(object.get());
    return 0;
}
