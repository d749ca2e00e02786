// Story graph views as templates carry them: {"tree": <object tree>}. A
// build either succeeds or throws; then every line reads its name, routes,
// draws, colours and rebuilds its points without reading past its lists:
// afterwards a polyline has at most one segment per pair of points it was
// drawn from, and a rebuilt line keeps its points or takes the rebuilt ones.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ToolkitFuzz.h"
#include "platform/host/Host.h"
#include "platform/uikit/UikitModule.h"
#include "story/ActionGraph.h"
#include "story/ActionGraphLine.h"
#include "story/ActionGraphNode.h"
#include "story/UIPolyline.h"
#include "ui/WidgetBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json doc;
    if (!fuzzkit::ParseObject(data, size, doc)) return 0;
    host::Host h;
    fuzzkit::InstallToolkit(h);
    h.Registry().Register<FrameWork::WidgetBase>("WidgetBase");
    h.Registry().Register<Lumara::ActionGraph>("ActionGraph");
    h.Registry().Register<Lumara::ActionGraphNode>("ActionGraphNode");
    h.Registry().Register<Lumara::ActionGraphLine>("ActionGraphLine");
    h.Registry().Register<Lumara::UIPolyline>("UIPolyline");
    host::ObjectPtr root;
    if (!fuzzkit::BuildTree(h, doc, root)) return 0;
    for (auto& graph : fuzzkit::All<Lumara::ActionGraph>(*root)) {
        for (auto& node : fuzzkit::All<Lumara::ActionGraphNode>(*root)) graph->AddNode(node->ActionID, node);
        for (auto& line : fuzzkit::All<Lumara::ActionGraphLine>(*root)) graph->AddLine(line->Name(), line);
        graph->RefreshPosition();
    }
    for (auto& line : fuzzkit::All<Lumara::ActionGraphLine>(*root)) {
        try {
            line->Rebuild();
        } catch (const std::exception&) {
        }
        line->SetStateActive(true);
        line->ReverseFixFromPolyline();
    }
    for (auto& polyline : fuzzkit::All<Lumara::UIPolyline>(*root)) {
        const size_t points = polyline->PointList.size();
        try {
            polyline->Buid();
        } catch (const std::exception&) {
        }
        fuzzkit::Check(polyline->Segments().size() <= (points > 0 ? points - 1 : 0));
        const auto before = polyline->PointList;
        polyline->ReverseFix();
        fuzzkit::Check(polyline->PointList == before || polyline->PointList == polyline->ReversedPointList);
        polyline->UpdateLine();
        polyline->SetColor({1, 0, 0, 1});
        for (int i = 0; polyline->PointCount() >= 2 && i < polyline->PointCount(); ++i)
            polyline->SetPoint(i, polyline->GetPoint(i));
    }
    h.DestroyImmediate(root.get());
    return 0;
}
