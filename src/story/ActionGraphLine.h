#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "story/ActionGraphNodeType.h"
#include "story/ViewRef.h"

namespace FrameWork {
class WidgetBase;
}

namespace Lumara {

class ActionGraph;
class UIPolyline;

// One option link of a story graph view, named "<from>.<option>-<to>". It
// routes an axis-aligned line from its option's anchor to the target's left
// anchor, in the coordinates of its parent; its object sits at the parent's
// origin so that its polyline draws the same points.
// Template fields: "StartPosition", "EndPosition" (object paths),
// "ColorActive", "ColorDective" ([r, g, b, a]) and the link fields by name
// (ToActionType as its number).
class ActionGraphLine : public host::Component {
public:
    TransformRef StartPosition;
    TransformRef EndPosition;
    glm::vec4 ColorActive{147 / 255.0f, 49 / 255.0f, 254 / 255.0f, 1.0f};
    glm::vec4 ColorDective{100 / 255.0f, 98 / 255.0f, 99 / 255.0f, 1.0f};
    std::vector<glm::vec2> Points;
    int32_t FromStoryID = 0;
    int32_t FromActionID = 0;
    int32_t FromSelection = 0;
    int32_t ToStoryID = 0;
    int32_t ToActionID = 0;
    std::vector<int32_t> ToSelections;
    ActionGraphNodeType ToActionType = ActionGraphNodeType::Option;

    void SetStateActive(bool active);
    void ReverseFixFromPolyline();
    // UpdateDataByName, then RefreshLine.
    void Rebuild();
    // Reads the link from the object's name; a name without the "-" or the
    // "." throws std::invalid_argument and changes nothing.
    void UpdateDataByName();
    void UpdateWidgetBase();
    // Routes and draws the line between its nodes' anchors; an unknown node
    // or option is logged and leaves the line as it was.
    void RefreshLine();
    // The route between the two anchors, in the parent's coordinates.
    std::vector<glm::vec2> AnalyzePoints(const host::Transform& start, const host::Transform& end) const;

    std::shared_ptr<UIPolyline> Polyline() const;
    std::shared_ptr<FrameWork::WidgetBase> Widget() const;
    std::shared_ptr<ActionGraph> Graph() const;

    void OnCreate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

private:
    mutable ViewRef<UIPolyline> m_polyline;
    mutable ViewRef<FrameWork::WidgetBase> m_widget;
    mutable ViewRef<ActionGraph> m_graph;
};

}  // namespace Lumara
