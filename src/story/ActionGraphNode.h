#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "platform/lua/Value.h"
#include "story/ActionGraphNodeData.h"
#include "story/ActionGraphNodeType.h"
#include "story/ViewRef.h"

namespace FrameWork {
class WidgetBase;
}
namespace uikit {
class UILabel;
class UITexture;
}  // namespace uikit

namespace Lumara {

class ActionGraphLine;

// The view of one option group of an action in a story graph: its option
// widgets, the anchors its lines start and end on, and the layout state the
// authoring step computes.
// Template fields: "Depth", "Order", "IsFocus", "ActionID", "Step",
// "Visited", "ParentIDs", "ChildIDs", and object paths (lists for the
// plural ones): "Parents", "Children", "ParentLines", "ChildLines",
// "OptionWidgets", "OptionDescripts", "OptionCG", "LeftAnchor",
// "RinghtAnchors", "TextActionID".
class ActionGraphNode : public host::Component {
public:
    // Shares the ownership of its story's graph, so the story cache may be
    // cleared under a view.
    std::shared_ptr<ActionGraphNodeData> NodeData;
    int32_t Depth = 0;
    float Order = 0.0f;
    std::vector<ViewRef<ActionGraphNode>> Parents;
    std::vector<ViewRef<ActionGraphNode>> Children;
    std::vector<ViewRef<ActionGraphLine>> ParentLines;
    std::vector<ViewRef<ActionGraphLine>> ChildLines;
    std::vector<ViewRef<FrameWork::WidgetBase>> OptionWidgets;
    std::vector<ViewRef<uikit::UILabel>> OptionDescripts;
    ViewRef<uikit::UITexture> OptionCG;
    TransformRef LeftAnchor;
    std::vector<TransformRef> RinghtAnchors;
    ViewRef<uikit::UILabel> TextActionID;
    bool IsFocus = false;
    int32_t ActionID = 0;
    std::vector<int32_t> ParentIDs;
    std::vector<int32_t> ChildIDs;
    bool Visited = false;
    int32_t Step = 0;

    // Kept for the scripts that call it.
    void Init(const luab::Value&, const luab::Value&, const luab::Value&) {}
    // The action named by the object's name, in story 1 whatever the graph
    // shows; null when there is none.
    void ReverseFixNodeData();
    void Hide();
    void HideTails();
    // Writes the class names and parameter texts of the node's own widget
    // and its option widgets; throws std::runtime_error when the view holds
    // fewer option widgets than the action has options.
    void RefreshWidgetBase(ActionGraphNodeType actionType);
    // Descending Order: 1 when this one's is smaller, -1 when larger.
    int CompareTo(const ActionGraphNode& other) const;

    void OnCreate() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

private:
    int32_t ShownActionID() const { return NodeData ? NodeData->ActionID : ActionID; }
};

}  // namespace Lumara
