/*
 * Turns the name of a line object into link numbers, then turns those numbers into a drawn
 * polyline between two nodes of the enclosing graph. Rebuild runs both halves in that order,
 * because RefreshLine looks its nodes up by the ids UpdateDataByName has just parsed. The
 * polyline, the widget and the graph are reached through accessors that search again whenever the
 * cached reference comes back empty, so callers test the result for null on each use.
 */
#include "story/ActionGraphLine.h"

#include <stdexcept>

#include <fmt/format.h>

#include "framework/LMDebuger.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UikitFields.h"
#include "story/ActionGraph.h"
#include "story/ActionGraphNode.h"
#include "story/StorylineData.h"
#include "story/UIPolyline.h"
#include "ui/WidgetBase.h"

namespace Lumara {

namespace {

// There is at least one piece in the result, because the tail after the last separator is pushed
// even when it is empty. Split at '-', "12.1-15" gives "12.1" and "15", "abc" gives "abc" alone,
// and "a-" gives "a" and an empty string.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

void ActionGraphLine::OnCreate() {
    m_polyline = GetComponent<UIPolyline>();
    m_widget = GetComponent<FrameWork::WidgetBase>();
}

std::shared_ptr<UIPolyline> ActionGraphLine::Polyline() const {
    // The cached references are mutable so that these const accessors can refill them, which also
    // covers a call made before OnCreate.
    if (auto p = m_polyline.Get()) return p;
    m_polyline = GetComponent<UIPolyline>();
    return m_polyline.Get();
}

std::shared_ptr<FrameWork::WidgetBase> ActionGraphLine::Widget() const {
    if (auto w = m_widget.Get()) return w;
    m_widget = GetComponent<FrameWork::WidgetBase>();
    return m_widget.Get();
}

std::shared_ptr<ActionGraph> ActionGraphLine::Graph() const {
    if (auto g = m_graph.Get()) return g;
    // OnCreate does not look the graph up; the search waits for the first need, and one that finds
    // nothing is repeated on the next call.
    m_graph = ActionGraph::FindActionGraph(&transform());
    return m_graph.Get();
}

void ActionGraphLine::SetStateActive(bool active) {
    if (auto polyline = Polyline()) polyline->SetColor(active ? ColorActive : ColorDective);
}

void ActionGraphLine::ReverseFixFromPolyline() {
    // Copies in the opposite direction to RefreshLine, which overwrites Points with a computed
    // route the next time it succeeds.
    if (auto polyline = Polyline()) Points = polyline->PointList;
}

void ActionGraphLine::Rebuild() {
    UpdateDataByName();
    RefreshLine();
}

void ActionGraphLine::UpdateDataByName() {
    const std::string& name = Name();
    const auto pieces = SplitAt(name, '-');
    // Indexing pieces[0] before the size check is fine, since SplitAt never returns an empty list.
    const auto from = SplitAt(pieces[0], '.');
    if (pieces.size() < 2 || from.size() < 2)
        throw std::invalid_argument("ActionGraphLine: the name '" + name +
                                    "' is not of the form <from>.<option>-<to>.");
    // The target may carry a dot, but only the part before it counts: both "12.1-15" and
    // "12.1-15.0" give action 12, option 1, target 15.
    const auto to = SplitAt(pieces[1], '.');
    FromActionID = StorylineData::ParseInt(from[0]);
    FromSelection = StorylineData::ParseInt(from[1]);
    ToActionID = StorylineData::ParseInt(to[0]);
    // The widget's parameter text embeds the three numbers, so it is rewritten only after all of
    // them are set.
    UpdateWidgetBase();
}

void ActionGraphLine::UpdateWidgetBase() {
    auto widget = Widget();
    if (!widget) return;
    auto graph = Graph();
    // Both ends of the link get the story id of the enclosing graph, or 0 without a graph;
    // FromStoryID and ToStoryID are not consulted.
    const int32_t storyID = graph ? graph->StoryID : 0;
    widget->BindLuaClassName = "ActionGraphLine";
    // Doubled braces come out of fmt as single ones. In story 1 the link "12.1-15" becomes "{from
    // = { storyID=1, actionID=12, index=1 }, to={ storyID=1, actionID=15 } }".
    widget->LuaParam = fmt::format(
        "{{from = {{ storyID={0}, actionID={1}, index={2} }}, to={{ storyID={3}, actionID={4} }} }}", storyID,
        FromActionID, FromSelection, storyID, ToActionID);
}

std::vector<glm::vec2> ActionGraphLine::AnalyzePoints(const host::Transform& start,
                                                      const host::Transform& end) const {
    const host::SceneObject* parent = transform().Parent();
    // The two anchors hang under different nodes, so both are brought into one space before their
    // coordinates are compared. Without a parent the positions are used as they are; z is dropped
    // either way.
    auto local = [parent](const host::Transform& t) {
        const glm::vec3 p = parent ? parent->transform().InverseTransformPoint(t.Position()) : t.Position();
        return glm::vec2(p.x, p.y);
    };
    const glm::vec2 s = local(start);
    const glm::vec2 e = local(end);
    // Anchors that differ on both axes get two corners: from (0, 0) to (200, 80) the route is (0,
    // 0), (150, 0), (150, 80), (200, 80). If they share an x or a y, the straight segment is
    // already axis-aligned and the route is just its two ends.
    std::vector<glm::vec2> route{s};
    // Out of the option horizontally, turn short of the target, enter it
    // horizontally.
    if (s.x != e.x && s.y != e.y) route.insert(route.end(), {{e.x - 50, s.y}, {e.x - 50, e.y}});
    route.push_back(e);
    return route;
}

void ActionGraphLine::RefreshLine() {
    auto polyline = Polyline();
    if (!polyline) throw std::runtime_error("ActionGraphLine '" + Name() + "' has no UIPolyline.");
    auto graph = Graph();
    auto from = graph ? graph->GetNode(FromActionID) : nullptr;
    host::Transform* start = nullptr;
    // FromSelection is used directly as the position in RinghtAnchors. A missing graph, a missing
    // node, an option out of range and an empty anchor reference all leave start null and end in
    // the same log message.
    if (from && FromSelection >= 0 && static_cast<size_t>(FromSelection) < from->RinghtAnchors.size())
        start = from->RinghtAnchors[static_cast<size_t>(FromSelection)].Get();
    if (!start) {
        FrameWork::LMDebuger::LogErrorFormat("No FromAction node for line {0}: {1}", Name(), FromActionID);
        return;
    }
    // The graph needs no second null check, because start can only have been set through a node
    // found in it.
    auto to = graph->GetNode(ToActionID);
    host::Transform* end = to ? to->LeftAnchor.Get() : nullptr;
    if (!end) {
        FrameWork::LMDebuger::LogErrorFormat("No ToAction node for line {0}: {1}", Name(), ToActionID);
        return;
    }
    // shared_from_this requires the objects that own the anchors to be held by a shared_ptr
    // already; otherwise it throws.
    StartPosition = TransformRef(start->Owner()->shared_from_this());
    EndPosition = TransformRef(end->Owner()->shared_from_this());
    Points = AnalyzePoints(*start, *end);
    polyline->ClearPoints();
    polyline->AddPoints(Points);
    polyline->Buid();
}

void ActionGraphLine::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadRefField(fields, "StartPosition", context, StartPosition);
    ReadRefField(fields, "EndPosition", context, EndPosition);
    uikit::ReadVec4(fields, "ColorActive", ColorActive);
    uikit::ReadVec4(fields, "ColorDective", ColorDective);
    ReadIntField(fields, "FromStoryID", FromStoryID);
    ReadIntField(fields, "FromActionID", FromActionID);
    ReadIntField(fields, "FromSelection", FromSelection);
    ReadIntField(fields, "ToStoryID", ToStoryID);
    ReadIntField(fields, "ToActionID", ToActionID);
    // Starts from the current value, so the range check still passes if the reader leaves it
    // untouched. Checking before the cast keeps ToActionType to its three enumerators.
    int32_t type = static_cast<int32_t>(ToActionType);
    ReadIntField(fields, "ToActionType", type);
    if (type < 0 || type > 2)
        throw std::invalid_argument("Failed to read 'ToActionType': it must be 0, 1 or 2.");
    ToActionType = static_cast<ActionGraphNodeType>(type);
}

}  // namespace Lumara
