// The developer tools as templates carry them: {"tree": <object tree>,
// "moves": [[x, y], ...]}. A build either succeeds or throws; a press, the
// moves, a wheel step and a release, a drawing pass and the editing routine
// never fault, and every line the drag tool draws has at least two finite
// points.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "character/CharacterBindings.h"
#include "character/DrawLineTool.h"
#include "character/EditorStartCoroutinue.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/DebugDraw.h"
#include "platform/host/Host.h"
#include "platform/host/LineDrawing.h"
#include "render/GraphicsConfig.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    host::Host h;
    host::GraphicsModule::Install(h);
    LMPhysics::RegisterCharacterComponents(h.Registry());
    host::ObjectPtr root;
    try {
        root = h.InstantiateTree(doc.value("tree", nlohmann::json::object()));
    } catch (const std::exception&) {
        return 0;
    }
    Check(root != nullptr);

    std::vector<glm::vec2> moves;
    if (doc.contains("moves") && doc["moves"].is_array())
        for (const auto& m : doc["moves"])
            if (m.is_array() && m.size() == 2 && m[0].is_number() && m[1].is_number() && moves.size() < 32)
                moves.emplace_back(std::clamp(m[0].get<float>(), -1e6f, 1e6f),
                                   std::clamp(m[1].get<float>(), -1e6f, 1e6f));
    auto& input = h.Input();
    h.Step(1.0 / 30);
    input.InjectButtonDown(0);
    for (const auto& m : moves) {
        input.InjectPointerMove(m);
        h.Step(1.0 / 30);
    }
    input.InjectScroll(1);
    h.Step(1.0 / 30);
    host::DebugDraw::RunPass(h);
    input.InjectButtonUp(0);
    h.Step(1.0 / 30);
    for (const auto& record : h.Records().OfKind("lines")) {
        auto points = host::LineDrawing::ParsePoints(record.detail);
        Check(points.size() >= 2);
        for (const auto& p : points) Check(std::isfinite(p.x) && std::isfinite(p.y) && p.z == 0);
    }
    std::vector<std::shared_ptr<LMPhysics::EditorStartCoroutinue>> editors;
    root->GetComponentsInChildren<LMPhysics::EditorStartCoroutinue>(editors, true);
    for (auto& editor : editors)
        if (editor->Object()->ActiveInHierarchy()) editor->GetBeatches({}, {}, 2);
    h.Step(1.0 / 30);
    FrameWork::GraphicsConfig::ShadowCammandType = 0;
    return 0;
}
