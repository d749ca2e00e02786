#include "story/StoryBindings.h"

#include <optional>

#include "content/Table.h"
#include "platform/lua/Module.h"
#include "platform/lua/StringList.h"
#include "story/CTree.h"
#include "story/StoryLineDataHelper.h"

namespace Lumara {

namespace {

void BindStoryLineDataHelper(luab::State& state) {
    using H = StoryLineDataHelper;
    luab::Module global(state);
    global.Class<StorylineData>("StorylineData");
    global.Class<H>("StoryLineDataHelper")
        .Constructor<>()
        .StaticProperty("Instance", [] { return H::Instance(); })
        .StaticProperty("nameActionID", [] { return H::nameActionID; })
        .StaticProperty("nameChapterID", [] { return H::nameChapterID; })
        .StaticProperty("nameLevelID", [] { return H::nameLevelID; })
        .StaticProperty("nameChilds", [] { return H::nameChilds; })
        .StaticProperty("nameDesc", [] { return H::nameDesc; })
        .StaticProperty("nameImg", [] { return H::nameImg; })
        .StaticProperty("nameOtherData", [] { return H::nameOtherData; })
        .StaticProperty("nameIsEndless", [] { return H::nameIsEndless; })
        .Method("GetStorylineData", &H::GetStorylineData)
        .Method("GetFirstAction", &H::GetFirstAction)
        .Method("GetActionsCount", &H::GetActionsCount)
        .Method("GetActionIDByIndex", &H::GetActionIDByIndex)
        .Method("GetChildActionCount", &H::GetChildActionCount)
        .Method("GetChildAction", &H::GetChildAction)
        .Method("GetDesc", &H::GetDesc)
        .Method("GetUnlockCondition", &H::GetUnlockCondition)
        .Method("IsEnding", &H::IsEnding)
        .Method("GetImg", &H::GetImg)
        .Method("GetChapterIDByStoryAction", &H::GetChapterIDByStoryAction)
        .Method("GetLevelIDByStoryAction", &H::GetLevelIDByStoryAction)
        .Method("GetSectionsInStory", &H::GetSectionsInStory)
        .Method("GetStoryLineTable", &H::GetStoryLineTable)
        .Method("GetResImgTable", &H::GetResImgTable)
        .Method("Clear", &H::Clear)
        .Method("TriggerEvent", &H::TriggerEvent)
        .Method("SelectEvent", &H::SelectEvent)
        .Method("LastTriggerEvent", &H::LastTriggerEvent)
        .Method("Analyse", &H::Analyse)
        .Method("Reset", &H::Reset)
        .Method("IsRealSelected", &H::IsRealSelected);
}

void BindStringTree(luab::State& state) {
    using Node = CTree::Node;
    using NodePtr = CTree::NodePtr;
    using luab::Overload;
    luab::Module lumara(state, "Lumara");
    lumara.Class<Node>("CTreeNode_string")
        .Constructor<>()
        .Constructor([](std::string data) { return std::make_shared<Node>(std::move(data)); })
        .Property(
            "Parent", [](const Node& n) { return n.Parent(); }, [](Node& n, NodePtr p) { n.SetParent(p); })
        .Property(
            "Data", [](const Node& n) { return n.Data; },
            [](Node& n, std::optional<std::string> d) { n.Data = d; })
        .Property("Nodes", [](const Node& n) { return n.Nodes; })
        .Method("AddNode", Overload<void(const NodePtr&)>(&Node::AddNode))
        .Method("AddNode", Overload<void(const std::vector<NodePtr>&)>(&Node::AddNode))
        .Method("Remove", &Node::Remove)
        .Method("RemoveAll", &Node::RemoveAll);
    lumara.Class<CTree>("CTree")
        .Constructor<>()
        .Property(
            "root", [](const CTree& t) { return t.root; }, [](CTree& t, NodePtr n) { t.root = n; })
        .Property(
            "curNode", [](const CTree& t) { return t.curNode; }, [](CTree& t, NodePtr n) { t.curNode = n; })
        .Method("InitCurNode", &CTree::InitCurNode)
        .Method("GetRoot", &CTree::GetRoot)
        .Method("CreateChildNode", &CTree::CreateChildNode)
        .Method("AddNodeByListSeq", [](CTree& t, luab::StringList list) { t.AddNodeByListSeq(list.items); })
        .Method("MoveToParent", &CTree::MoveToParent)
        .Method("MoveToChild", &CTree::MoveToChild)
        .Method("ListCurNodeChildNodes",
                [](const CTree& t) -> std::optional<std::vector<NodePtr>> {
                    if (const auto* nodes = t.ListCurNodeChildNodes()) return *nodes;
                    return std::nullopt;
                })
        .Method("InitTreeWithTable",
                [](CTree& t, const std::string& name, luab::StringList layers, luab::StringList rows) {
                    t.InitTreeWithTable(name, layers.items, rows.items);
                });
}

}  // namespace

void RegisterStoryBindings(luab::State& state) {
    BindStoryLineDataHelper(state);
    BindStringTree(state);
}

}  // namespace Lumara
