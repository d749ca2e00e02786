// Widget service fields as templates carry them, then the services' calls
// and frames: {"tree": <object tree>, "frames": n, "stars": n,
// "from": a, "to": b}. A build either succeeds or throws; afterwards the
// tweened values stay between their ends and star rows show the asked
// count, within their maximum.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UikitModule.h"
#include "widgets/CustomSliderValueTween.h"
#include "widgets/GuideMask.h"
#include "widgets/SetStars.h"
#include "widgets/UnequalWidthList.h"
#include "widgets/WidgetsModule.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

template <class T>
std::vector<std::shared_ptr<T>> All(host::SceneObject& root) {
    std::vector<std::shared_ptr<T>> out;
    root.GetComponentsInChildren<T>(out, true);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    host::Host h;
    host::GraphicsModule::Install(h);
    host::PhysicsModule::Install(h);
    host::AnimationModule::Install(h);
    uikit::Install(h);
    Lumara::RegisterWidgetComponents(h.Registry());
    host::ObjectPtr root;
    try {
        root = h.InstantiateTree(doc.value("tree", nlohmann::json::object()));
    } catch (const std::exception&) {
        return 0;
    }
    Check(root != nullptr);
    const auto number = [&](const char* key) {
        auto it = doc.find(key);
        return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const float from = static_cast<float>(std::clamp(number("from"), 0.0, 1.0));
    const float to = static_cast<float>(std::clamp(number("to"), 0.0, 1.0));
    const int stars = static_cast<int>(std::clamp(number("stars"), -100.0, 100.0));
    for (auto& tween : All<Lumara::CustomSliderValueTween>(*root)) tween->StartSliderFade(from, to, {}, {});
    for (auto& row : All<Lumara::SetStars>(*root)) row->SetStarNum(stars);
    for (auto& mask : All<Lumara::GuideMask>(*root)) mask->SetGuideMaterialInfo(1, 2, 3, 4);
    for (auto& list : All<Lumara::UnequalWidthList>(*root)) list->Reposition();
    const int frames = std::clamp(static_cast<int>(number("frames")), 0, 30);
    for (int i = 0; i < frames; ++i) h.Step(0.1);
    const float low = std::min(from, to), high = std::max(from, to);
    for (auto& tween : All<Lumara::CustomSliderValueTween>(*root))
        if (auto bar = tween->Object()->GetComponent<uikit::UIProgressBar>())
            Check(bar->Value() >= low - 1e-4f && bar->Value() <= high + 1e-4f);
    for (auto& row : All<Lumara::SetStars>(*root)) {
        const auto& children = row->Object()->transform().Children();
        const int span = std::min(Lumara::SetStars::kMaxStars, static_cast<int>(children.size()));
        int shown = 0;
        for (int i = 0; i < span; ++i) shown += children[static_cast<size_t>(i)]->ActiveSelf();
        Check(shown == std::clamp(stars, 0, span));
    }
    return 0;
}
