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

#include "../ToolkitFuzz.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UikitModule.h"
#include "widgets/CustomSliderValueTween.h"
#include "widgets/GuideMask.h"
#include "widgets/SetStars.h"
#include "widgets/UnequalWidthList.h"
#include "widgets/WidgetsModule.h"

// The clamped from, to and stars are read once, before the widgets are called, so the checks after
// the frames compare against the same values the widgets were given. Input that does not parse, or
// a tree that does not build, ends the run early with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzzkit::ParseObject(data, size, doc)) return 0;
    host::Host h;
    fuzzkit::InstallToolkit(h);
    Lumara::RegisterWidgetComponents(h.Registry());
    host::ObjectPtr root;
    if (!fuzzkit::BuildTree(h, doc, root)) return 0;
    // A missing key or a value that is not a number reads as 0.0, so {"stars": "5"} asks for no
    // stars.
    const auto number = [&](const char* key) {
        auto it = doc.find(key);
        return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    // The clamps run on doubles before each cast, because casting a double that is out of range
    // for int is undefined. With stars at 1e300 the cast sees 100.
    const float from = static_cast<float>(std::clamp(number("from"), 0.0, 1.0));
    const float to = static_cast<float>(std::clamp(number("to"), 0.0, 1.0));
    const int stars = static_cast<int>(std::clamp(number("stars"), -100.0, 100.0));
    for (auto& tween : fuzzkit::All<Lumara::CustomSliderValueTween>(*root))
        tween->StartSliderFade(from, to, {}, {});
    for (auto& row : fuzzkit::All<Lumara::SetStars>(*root)) row->SetStarNum(stars);
    for (auto& mask : fuzzkit::All<Lumara::GuideMask>(*root)) mask->SetGuideMaterialInfo(1, 2, 3, 4);
    for (auto& list : fuzzkit::All<Lumara::UnequalWidthList>(*root)) list->Reposition();
    const int frames = fuzzkit::Count(doc, "frames", 0, 0, 30);
    for (int i = 0; i < frames; ++i) h.Step(0.1);
    // The tween may run downwards: from 0.8 and to 0.2 give low 0.2 and high 0.8. The 1e-4 slack
    // below leaves room for float rounding.
    const float low = std::min(from, to), high = std::max(from, to);
    for (auto& tween : fuzzkit::All<Lumara::CustomSliderValueTween>(*root))
        if (auto bar = tween->Object()->GetComponent<uikit::UIProgressBar>())
            fuzzkit::Check(bar->Value() >= low - 1e-4f && bar->Value() <= high + 1e-4f);
    for (auto& row : fuzzkit::All<Lumara::SetStars>(*root)) {
        const auto& children = row->Object()->transform().Children();
        // Children past kMaxStars are not counted. A row with three children, given a maximum of
        // at least three, must show 3 when asked for 5 and 0 when asked for -4.
        const int span = std::min(Lumara::SetStars::kMaxStars, static_cast<int>(children.size()));
        int shown = 0;
        for (int i = 0; i < span; ++i) shown += children[static_cast<size_t>(i)]->ActiveSelf();
        fuzzkit::Check(shown == std::clamp(stars, 0, span));
    }
    return 0;
}
