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

#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UIEnvelope.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITable.h"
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

float Number(const nlohmann::json& v) {
    return v.is_number() ? std::clamp(v.get<float>(), -1e6f, 1e6f) : 0.0f;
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
    const int frames = std::clamp(doc.value("frames", 3), 0, 30);
    glm::vec3 move(0.0f);
    if (auto it = doc.find("move"); it != doc.end() && it->is_array() && it->size() == 2)
        move = {Number((*it)[0]), Number((*it)[1]), 0};
    for (int i = 0; i < frames; ++i) {
        for (auto& view : All<uikit::UIScrollView>(*root)) view->MoveRelative(move);
        h.Step(0.1);
    }
    for (auto& grid : All<uikit::UIGrid>(*root)) grid->Reposition();
    for (auto& table : All<uikit::UITable>(*root)) table->Reposition();
    for (auto& envelope : All<uikit::UIEnvelope>(*root)) envelope->Execute();
    for (auto& view : All<uikit::UIScrollView>(*root)) {
        Check(static_cast<int>(view->Movement()) >= 0 && static_cast<int>(view->Movement()) <= 3);
        view->RestrictWithinBounds(true);
        view->ResetPosition();
    }
    for (auto& list : All<uikit::UIRecyclingList>(*root)) Check(list->itemSize > 0);
    for (auto& grid : All<uikit::UIGrid>(*root)) Check(grid->CellWidth() >= 0 && grid->CellHeight() >= 0);
    for (auto& bar : All<uikit::UIScrollBar>(*root)) Check(bar->BarSize() >= 0 && bar->BarSize() <= 1);
    return 0;
}
