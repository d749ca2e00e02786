#include "story/StoryBindings.h"

#include <optional>

#include <lua.hpp>

#include <exception>
#include <string>

#include "content/Table.h"
#include "platform/lua/DelegateFactory.h"
#include "platform/lua/Module.h"
#include "platform/lua/Overloads.h"
#include "platform/lua/State.h"
#include "platform/lua/StringList.h"
#include "story/CTree.h"
#include "story/GestureListener.h"
#include "story/StoryLineDataHelper.h"
#include "story/TriggerEventLua2D.h"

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

// The gesture operations take exactly their arguments: a missing table is
// not read as nil here.
void CheckArgs(const luab::ArgCount& given, int expected, const char* name) {
    // The object the method is called on is counted by the bridge.
    const int got = given.count - 1;
    if (got != expected)
        throw luab::ArgError::Plain("'" + std::string(name) + "' takes " + std::to_string(expected) +
                                    (expected == 1 ? " argument" : " arguments") + ", not " +
                                    std::to_string(got));
}

void CheckFunction(const luab::Ref& func) {
    // Argument 2: the object is the first.
    if (!func.IsFunction()) throw luab::ArgError(2, "function expected");
}

template <void (GestureListener::*Add)(const luab::Ref&, const luab::Ref&)>
auto Adder(const char* name) {
    return [name](GestureListener& listener, luab::Ref func, luab::Ref table, luab::ArgCount given) {
        CheckArgs(given, 2, name);
        CheckFunction(func);
        (listener.*Add)(func, table);
    };
}

template <void (GestureListener::*Remove)(const luab::Ref&)>
auto Remover(const char* name) {
    return [name](GestureListener& listener, luab::Ref func, luab::ArgCount given) {
        CheckArgs(given, 1, name);
        (listener.*Remove)(func);
    };
}

void BindGestureListener(luab::State& state) {
    using G = GestureListener;
    luab::Module(state)
        .Class<G, host::Component>("GestureListener")
        .StaticProperty("Instance", [] { return G::Instance; })
        .Property("IsSimpleTapEnable", &G::IsSimpleTapEnable)
        .Property("IsDragEnable", &G::IsDragEnable)
        .Property("onClick", &G::onClick)
        .Property("onDragStart", &G::onDragStart)
        .Property("onDrag", &G::onDrag)
        .Property("onDragEnd", &G::onDragEnd)
        .Method("AddLuaSimpleTap", Adder<&G::AddLuaSimpleTap>("AddLuaSimpleTap"))
        .Method("AddLuaDragStart", Adder<&G::AddLuaDragStart>("AddLuaDragStart"))
        .Method("AddLuaDrag", Adder<&G::AddLuaDrag>("AddLuaDrag"))
        .Method("AddLuaDragEnd", Adder<&G::AddLuaDragEnd>("AddLuaDragEnd"))
        .Method("RemoveLuaSimpleTap", Remover<&G::RemoveLuaSimpleTap>("RemoveLuaSimpleTap"))
        .Method("RemoveLuaDragStart", Remover<&G::RemoveLuaDragStart>("RemoveLuaDragStart"))
        .Method("RemoveLuaDrag", Remover<&G::RemoveLuaDrag>("RemoveLuaDrag"))
        .Method("RemoveLuaDragEnd", Remover<&G::RemoveLuaDragEnd>("RemoveLuaDragEnd"));
}

void BindTriggerEventLua2D(luab::State& state) {
    using T = TriggerEventLua2D;
    luab::Module(state)
        .Class<T, host::Component>("TriggerEventLua2D")
        .Property("luaTable", &T::luaTable)
        .Property("luaTriggerEnterFunction", &T::luaTriggerEnterFunction)
        .Property("type", &T::type)
        .Property("index", &T::index)
        .Property("flag", &T::flag)
        .Property("disableTrigger", &T::disableTrigger);
}

// Registered on the first require: answers the class table.
int OpenTriggerEventLua2D(lua_State* L) {
    bool failed = false;
    std::string why;
    lua_getglobal(L, "TriggerEventLua2D");
    const bool registered = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!registered) {
        try {
            BindTriggerEventLua2D(*luab::State::From(L));
        } catch (const std::exception& e) {
            failed = true;
            why = e.what();
        }
    }
    // Raised only here, with no native frame left to unwind.
    if (failed) return luaL_error(L, "Failed to open 'TriggerEventLua2D': %s.", why.c_str());
    lua_getglobal(L, "TriggerEventLua2D");
    return 1;
}

}  // namespace

void RegisterStoryBindings(luab::State& state) {
    BindStoryLineDataHelper(state);
    BindStringTree(state);
    BindGestureListener(state);
    state.Preload("TriggerEventLua2D", &OpenTriggerEventLua2D);
}

void AddStoryDelegates(luab::DelegateFactory& factory) {
    factory.Add<void(GestureListener::GesturePtr)>("GestureListener.VoidDelegate");
}

}  // namespace Lumara
