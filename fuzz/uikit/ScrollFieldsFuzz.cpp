// Scrolling and layout fields as templates carry them, then frames, a
// drag of the content and the layouts run again:
// {"tree": <object tree>, "frames": n, "move": [x, y]}. A build either
// succeeds or throws; afterwards every value stays in its range and the
// positions stay finite.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ToolkitFuzz.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIEnvelope.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITable.h"
#include "platform/uikit/UikitModule.h"

namespace {

float Number(const nlohmann::json& v) {
    return v.is_number() ? std::clamp(v.get<float>(), -1e6f, 1e6f) : 0.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzzkit::ParseObject(data, size, doc)) return 0;
    host::Host h;
    fuzzkit::InstallToolkit(h);
    host::ObjectPtr root;
    if (!fuzzkit::BuildTree(h, doc, root)) return 0;
    const int frames = fuzzkit::Count(doc, "frames", 3, 0, 30);
    glm::vec3 move(0.0f);
    if (auto it = doc.find("move"); it != doc.end() && it->is_array() && it->size() == 2)
        move = {Number((*it)[0]), Number((*it)[1]), 0};
    for (int i = 0; i < frames; ++i) {
        for (auto& view : fuzzkit::All<uikit::UIScrollView>(*root)) view->MoveRelative(move);
        h.Step(0.1);
    }
    for (auto& grid : fuzzkit::All<uikit::UIGrid>(*root)) grid->Reposition();
    for (auto& table : fuzzkit::All<uikit::UITable>(*root)) table->Reposition();
    for (auto& envelope : fuzzkit::All<uikit::UIEnvelope>(*root)) envelope->Execute();
    for (auto& view : fuzzkit::All<uikit::UIScrollView>(*root)) {
        fuzzkit::Check(static_cast<int>(view->Movement()) >= 0 && static_cast<int>(view->Movement()) <= 3);
        view->RestrictWithinBounds(true);
        view->ResetPosition();
    }
    for (auto& list : fuzzkit::All<uikit::UIRecyclingList>(*root)) fuzzkit::Check(list->itemSize > 0);
    for (auto& grid : fuzzkit::All<uikit::UIGrid>(*root))
        fuzzkit::Check(grid->CellWidth() >= 0 && grid->CellHeight() >= 0);
    for (auto& bar : fuzzkit::All<uikit::UIScrollBar>(*root))
        fuzzkit::Check(bar->BarSize() >= 0 && bar->BarSize() <= 1);
    return 0;
}
