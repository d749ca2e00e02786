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

#include "../ToolkitFuzz.h"
#include "platform/host/Host.h"
#include "platform/uikit/TextUnicode.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UITween.h"
#include "platform/uikit/UikitModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzzkit::ParseObject(data, size, doc)) return 0;
    host::Host h;
    fuzzkit::InstallToolkit(h);
    host::ObjectPtr root;
    if (!fuzzkit::BuildTree(h, doc, root)) return 0;
    const auto text = fuzzkit::Text(doc, "text");
    for (auto& input : fuzzkit::All<uikit::UIInput>(*root)) {
        input->Append(text);
        if (input->characterLimit > 0)
            fuzzkit::Check(uikit::ToUtf16(input->Value()).size() <=
                           2 * static_cast<size_t>(input->characterLimit));
    }
    const int frames = fuzzkit::Count(doc, "frames", 3, 0, 30);
    for (int i = 0; i < frames; ++i) h.Step(0.1);
    for (auto& tween : fuzzkit::All<uikit::UITween>(*root))
        fuzzkit::Check(tween->TweenFactor() >= 0 && tween->TweenFactor() <= 1);
    for (auto& bar : fuzzkit::All<uikit::UIProgressBar>(*root))
        fuzzkit::Check(bar->Value() >= 0 && bar->Value() <= 1);
    return 0;
}
