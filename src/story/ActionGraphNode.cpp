/*
 * Fills in and hides the view of one action's options in a story graph. The action id comes from
 * the template fields until ReverseFixNodeData binds the story's node data, whose id then takes
 * precedence. RefreshWidgetBase writes that id, together with the story id of the enclosing graph,
 * into the parameter texts of the node's widgets. Hiding a node also hides the lines in
 * ChildLines, while those in ParentLines are left alone.
 */
#include "story/ActionGraphNode.h"

#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UikitFields.h"
#include "story/ActionGraph.h"
#include "story/ActionGraphLine.h"
#include "story/StoryLineDataHelper.h"
#include "ui/WidgetBase.h"

namespace Lumara {

namespace {

void Bind(FrameWork::WidgetBase& widget, const char* luaClass, std::string param) {
    widget.BindLuaClassName = luaClass;
    widget.LuaParam = std::move(param);
}

// A missing field leaves the list as it was. Elements are gathered in a local and moved over at
// the end, so an exception halfway through does not leave a partly read list.
void ReadIntList(const nlohmann::json& fields, const char* name, std::vector<int32_t>& out) {
    auto it = fields.find(name);
    if (it == fields.end()) return;
    if (!it->is_array())
        throw std::invalid_argument(std::string("Failed to read '") + name + "': it must be an array.");
    std::vector<int32_t> read;
    for (const auto& v : *it) {
        int32_t n = 0;
        // Wraps the element in a one-field object under the list's own name, so that ReadIntField
        // can read it like an ordinary field.
        ReadIntField(nlohmann::json{{name, v}}, name, n);
        read.push_back(n);
    }
    out = std::move(read);
}

}  // namespace

void ActionGraphNode::OnCreate() {
    // The action id is shown only while the graph is authored.
    if (auto label = TextActionID.Get())
        if (auto* object = label->Object()) object->SetActive(false);
}

void ActionGraphNode::ReverseFixNodeData() {
    const int32_t id = StorylineData::ParseInt(Name());
    // Saved views name story 1's actions; the graph's own story is not asked.
    auto story = StoryLineDataHelper::Instance()->GetStorylineData(1);
    ActionGraphNodeData* node = story ? story->GetNodeData(id) : nullptr;
    // The aliasing constructor yields a pointer to the node that counts as an owner of the whole
    // story. A plain shared_ptr made from the raw pointer would try to delete the node on its own.
    NodeData = node ? std::shared_ptr<ActionGraphNodeData>(story, node) : nullptr;
}

void ActionGraphNode::Hide() {
    if (auto* object = Object()) object->SetActive(false);
    HideTails();
}

void ActionGraphNode::HideTails() {
    // References whose object is gone are skipped.
    for (const auto& line : ChildLines)
        if (auto object = line.ObjectPtr()) object->SetActive(false);
}

void ActionGraphNode::RefreshWidgetBase(ActionGraphNodeType actionType) {
    auto graph = ActionGraph::FindActionGraph(&transform());
    const int32_t storyID = graph ? graph->StoryID : 0;
    const int32_t actionID = ShownActionID();
    // A position past the end of OptionWidgets and an empty reference at that position are treated
    // alike: both throw.
    auto optionWidget = [&](size_t i) {
        auto widget = i < OptionWidgets.size() ? OptionWidgets[i].Get() : nullptr;
        if (!widget)
            throw std::runtime_error(fmt::format(
                "ActionGraphNode '{}': option widget {} of action {} is missing.", Name(), i, actionID));
        return widget;
    };
    // Checked before anything is written, so a short view stays as it was.
    std::vector<std::shared_ptr<FrameWork::WidgetBase>> options;
    // Text options need one widget per counted child action; a count of 0 leaves the list empty
    // and no option widget is written. The other kinds need just widget 0, which is why their
    // branches below can use options[0] unchecked.
    if (actionType == ActionGraphNodeType::Option) {
        const int32_t n = StoryLineDataHelper::Instance()->GetChildActionCount(storyID, actionID);
        for (int32_t i = 0; i < n; ++i) options.push_back(optionWidget(static_cast<size_t>(i)));
    } else {
        options.push_back(optionWidget(0));
    }
    // The node's own widget is optional, unlike the option widgets: without one, this binding is
    // skipped.
    if (auto own = GetComponent<FrameWork::WidgetBase>())
        Bind(*own, "StoryLineActionNode", fmt::format("{{storyID={0},actionID={1}}}", storyID, actionID));
    switch (actionType) {
        case ActionGraphNodeType::End:
            Bind(*options[0], "StorylineEndOption",
                 fmt::format("{{storyID={0}, actionID={1}}}", storyID, actionID));
            break;
        case ActionGraphNodeType::CG:
            Bind(*options[0], "StorylineCGOption",
                 fmt::format("{{storyID={0}, actionID={1}}}", storyID, actionID));
            break;
        // The index is the widget's position in the list. Action 12 of story 1 with two options
        // gets "{storyID=1, actionID=12, index=0}" and the same text with index=1.
        case ActionGraphNodeType::Option:
            for (size_t i = 0; i < options.size(); ++i)
                Bind(*options[i], "StorylineTextOption",
                     fmt::format("{{storyID={0}, actionID={1}, index={2}}}", storyID, actionID, i));
            break;
    }
}

int ActionGraphNode::CompareTo(const ActionGraphNode& other) const {
    // With Order 1 against 3 the result is 1, so an ascending sort by this result puts the node
    // with 3 first. A NaN fails both tests and counts as equal.
    if (Order < other.Order) return 1;
    if (Order > other.Order) return -1;
    return 0;
}

void ActionGraphNode::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadIntField(fields, "Depth", Depth);
    uikit::ReadFloat(fields, "Order", Order);
    uikit::ReadBool(fields, "IsFocus", IsFocus);
    ReadIntField(fields, "ActionID", ActionID);
    ReadIntField(fields, "Step", Step);
    uikit::ReadBool(fields, "Visited", Visited);
    // A value that is not an array throws here, after the fields read above have already been
    // stored.
    ReadIntList(fields, "ParentIDs", ParentIDs);
    ReadIntList(fields, "ChildIDs", ChildIDs);
    ReadRefList(fields, "Parents", context, Parents);
    ReadRefList(fields, "Children", context, Children);
    ReadRefList(fields, "ParentLines", context, ParentLines);
    ReadRefList(fields, "ChildLines", context, ChildLines);
    ReadRefList(fields, "OptionWidgets", context, OptionWidgets);
    ReadRefList(fields, "OptionDescripts", context, OptionDescripts);
    ReadRefField(fields, "OptionCG", context, OptionCG);
    ReadRefField(fields, "LeftAnchor", context, LeftAnchor);
    ReadRefList(fields, "RinghtAnchors", context, RinghtAnchors);
    ReadRefField(fields, "TextActionID", context, TextActionID);
}

}  // namespace Lumara
