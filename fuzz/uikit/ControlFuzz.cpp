// Control fields as templates carry them, then frames and typed text:
// {"tree": <object tree>, "frames": n, "text": "..."}. A build either
// succeeds or throws; afterwards values stay in their ranges: tween factors
// and bar values within 0 to 1, input values within their limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UITween.h"
#include "platform/uikit/UikitModule.h"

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
    host::ObjectPtr root;
    try {
        root = h.InstantiateTree(doc.value("tree", nlohmann::json::object()));
    } catch (const std::exception&) {
        return 0;
    }
    Check(root != nullptr);
    const auto text = doc.value("text", std::string());
    for (auto& input : All<uikit::UIInput>(*root)) {
        input->Append(text);
        if (input->characterLimit > 0)
            Check(uikit::ToUtf16(input->Value()).size() <= 2 * static_cast<size_t>(input->characterLimit));
    }
    const int frames = std::clamp(doc.value("frames", 3), 0, 30);
    for (int i = 0; i < frames; ++i) h.Step(0.1);
    for (auto& tween : All<uikit::UITween>(*root))
        Check(tween->TweenFactor() >= 0 && tween->TweenFactor() <= 1);
    for (auto& bar : All<uikit::UIProgressBar>(*root)) Check(bar->Value() >= 0 && bar->Value() <= 1);
    return 0;
}
