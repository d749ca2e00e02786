/*
 * Publishes the story classes to Lua: story-line data, string trees, dress-up cameras, gestures,
 * graph views and the story map. RegisterStoryBindings runs one Bind function per area, which
 * describes its classes by name with member pointers or small lambdas. TriggerEventLua2D is the
 * exception: its opener is preloaded, and the class is bound when a script requires it. Lambdas
 * stand where scripts handle another type than the native field, such as a transform for an object
 * link. AddStoryDelegates separately teaches the delegate factory the gesture callback type.
 */
#include "story/StoryBindings.h"

#include <optional>

#include <lua.hpp>

#include <exception>
#include <string>

#include "content/Table.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Transform.h"
#include "platform/lua/Module.h"
#include "platform/lua/ScriptError.h"
#include "platform/lua/Stack.h"
#include "platform/lua/StringList.h"
#include "story/ActionGraphLine.h"
#include "story/ActionGraphNode.h"
#include "story/CTree.h"
#include "story/DiyCameraController.h"
#include "story/DiyTimeController.h"
#include "platform/lua/DelegateFactory.h"
#include "platform/lua/Overloads.h"
#include "platform/lua/State.h"
#include "story/GestureListener.h"
#include "story/SectionInfo.h"
#include "story/SectionInfoList.h"
#include "story/SectionPath.h"
#include "story/SectionPathList.h"
#include "story/StoryLineDataHelper.h"
#include "story/TriggerEventLua2D.h"

namespace Lumara {

namespace {

// The quoted names are what scripts are written against: changing one breaks scripts, while a C++
// method can be renamed without their noticing.
void BindStoryLineDataHelper(luab::State& state) {
    using H = StoryLineDataHelper;
    luab::Module global(state);
    // Bound without members: this registration offers scripts the class name and no field or
    // method of it.
    global.Class<StorylineData>("StorylineData");
    // Scripts can take the shared helper from Instance or make one of their own. The name
    // properties are given getters only.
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
    // These classes go into the Lumara table, unlike the other classes bound here, which are
    // registered without a table name.
    luab::Module lumara(state, "Lumara");
    // Data is optional, so a node without text stays distinct from one with an empty text. Parent
    // is written through SetParent, not as a field. The two AddNode entries share one Lua name,
    // and Overload picks the C++ function for each: one takes a single node, the other a list.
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
    // The methods that take lists of texts go through lambdas, because the bridge delivers a
    // luab::StringList and the tree wants the vector inside it.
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
                    // The tree answers a pointer to a list or null. The list is copied, so a
                    // script that changes its result does not alter the tree.
                    if (const auto* nodes = t.ListCurNodeChildNodes()) return *nodes;
                    // Keeps "no list" apart from a list that is empty.
                    return std::nullopt;
                })
        .Method("InitTreeWithTable",
                [](CTree& t, const std::string& name, luab::StringList layers, luab::StringList rows) {
                    t.InitTreeWithTable(name, layers.items, rows.items);
                });
}

// StartTransition(isCenter, hideUI [, startRightnow]) with any other count
// of arguments is refused in the dress-up cameras' own words, which the
// bridge's overload message is not.
template <class T>
class StartTransitionCall final : public luab::Callable {
public:
    explicit StartTransitionCall(std::string typeName) : m_typeName(std::move(typeName)) {}
    int Call(lua_State* L) override {
        // The object itself is the first value on the stack. Two flags therefore make a top of 3
        // and three flags a top of 4, while a call with one flag has 2 and is refused.
        const int top = lua_gettop(L);
        if (top != 3 && top != 4)
            throw luab::ScriptError("invalid arguments to method: " + m_typeName + ".StartTransition", "");
        // The object and all flags are read before the camera is called, so an argument error on
        // the way starts no transition.
        auto self = luab::ObjectStack<T>::GetHeld(L, 1, false, true);
        const bool isCenter = luab::Stack<bool>::Check(L, 2);
        const bool hideUI = luab::Stack<bool>::Check(L, 3);
        // With a top of 3 the flag is false and index 4 is not read.
        const bool startRightnow = top == 4 && luab::Stack<bool>::Check(L, 4);
        self.ptr->StartTransition(isCenter, hideUI, startRightnow);
        return 0;
    }
    // Answers the same for any arguments and leaves the count check to Call, where the wanted
    // message is thrown.
    int Match(lua_State*) const override { return 1; }
    // The longest form: the object and three flags.
    int Arity() const override { return 4; }

private:
    std::string m_typeName;
};

using TransformPtr = std::shared_ptr<host::Transform>;

// Uses the aliasing constructor of shared_ptr: the result points at the object's transform but
// shares ownership of the object. A script that keeps the transform thereby keeps the object
// alive, and no separate count exists that could delete the transform on its own.
TransformPtr TransformOf(const host::ObjectPtr& object) {
    return object ? TransformPtr(object, &object->transform()) : nullptr;
}

// The way back from TransformOf: the owner's own shared pointer is taken, so fields store the
// object and not the transform. A null transform, or one without an owner, gives null, and
// assigning it clears the field.
host::ObjectPtr ObjectOf(const TransformPtr& transform) {
    return transform && transform->Owner() ? transform->Owner()->shared_from_this() : nullptr;
}

// A transform reference of the cameras, read and written as a transform.
template <class T>
void TransformProperty(luab::ClassBinder<T>& binder, const std::string& name, host::ObjectPtr T::*field) {
    // The member pointer is captured by value, since the lambdas are used long after this function
    // has returned. Both directions convert, so scripts do not see that the camera stores an
    // object.
    binder.Property(
        name, [field](const T& c) { return TransformOf(c.*field); },
        [field](T& c, TransformPtr t) { c.*field = ObjectOf(t); });
}

// The members both dress-up cameras show the scripts.
template <class T>
luab::ClassBinder<T> BindDiyController(luab::State& state, const std::string& name) {
    using B = DiyControllerBase;
    // Held in a local because the registry entry below needs its record, and because it is
    // returned for the concrete camera to add its own members.
    auto binder = luab::Module(state).Class<T, host::Component>(name);
    // Added directly to the class registry, since this is a hand-written Callable that reads the
    // Lua stack itself. The class name goes along for its error text.
    state.Classes().Add(binder.Record(), luab::ClassRegistry::Slot::Method, "StartTransition",
                        std::make_unique<StartTransitionCall<T>>(name));
    // The two cameras come from functions and have getters only. The plain values are pointers to
    // members of the common base, so one list serves both camera classes.
    binder.Property("uicamera", [](T& c) { return c.uicamera(); })
        .Property("mainCamera", [](T& c) { return c.mainCamera(); })
        .Property(
            "player", [](const T& c) { return c.player; },
            [](T& c, std::shared_ptr<host::TimelinePlayer> p) { c.player = std::move(p); })
        .Property("scaleFactor", &B::scaleFactor)
        .Property("MobieScaleFactor", &B::MobieScaleFactor)
        .Property("MoveVerticleMultiplier", &B::MoveVerticleMultiplier)
        .Property("useMouse", &B::useMouse)
        .Property("RotateScale", &B::RotateScale)
        .Property("MoveVerticalScale", &B::MoveVerticalScale)
        .Property(
            "HolderGo", [](const T& c) { return c.HolderGo; },
            [](T& c, host::ObjectPtr holder) { c.HolderGo = std::move(holder); })
        .Property("lerpSpeed", &B::lerpSpeed)
        .Property("threshold", &B::threshold)
        .Property("transitionTime", &B::transitionTime)
        .Property("ignoreUI", &B::ignoreUI)
        // A curve is a value: the scripts read and hand over copies.
        .Property(
            "moveVerticleCurve",
            [](const T& c) {
                // A copy on reading: a script that edits the curve it received changes nothing in
                // the camera until it assigns the curve back.
                return c.moveVerticleCurve ? std::make_shared<host::AnimationCurve>(*c.moveVerticleCurve)
                                           : nullptr;
            },
            [](T& c, std::shared_ptr<host::AnimationCurve> curve) {
                // A copy on writing as well, so later edits to the script's curve do not reach the
                // camera. Null takes the camera's curve away.
                c.moveVerticleCurve = curve ? std::make_shared<host::AnimationCurve>(*curve) : nullptr;
            });
    TransformProperty<T>(binder, "rotateTarget", &T::rotateTarget);
    return binder;
}

void BindDiyCameras(luab::State& state) {
    using C = DiyCameraController;
    // Goes on with the binder that already carries the shared members, so only this camera's
    // additions are listed.
    BindDiyController<C>(state, "DiyCameraController")
        .Property("RealHeight", &C::RealHeight)
        .Property("clipRange", &C::clipRange)
        .Property("curClipRange", &C::curClipRange)
        .Property("heightOffsetRange", &C::heightOffsetRange)
        .Property("originalCameraPos", &C::originalCameraPos)
        .Property("originalCameraRot", &C::originalCameraRot)
        .Property("originalCameraFov", &C::originalCameraFov);

    using T = DiyTimeController;
    // Kept in a variable because TransformProperty takes the binder by reference and the loop over
    // the limits uses it again.
    auto time = BindDiyController<T>(state, "DiyTimeController");
    time.Property("rotateCameraXScale", &T::rotateCameraXScale)
        .Property("rotateCameraYScale", &T::rotateCameraYScale)
        .Property("bounceSpeed", &T::bounceSpeed);
    TransformProperty<T>(time, "gyroTarget", &T::gyroTarget);
    // The limits are all floats, so one table of name and member pointer binds them in a loop.
    // Name and pointer are matched by hand: a wrong pair still compiles and would bind the name to
    // another limit.
    const std::pair<const char*, float T::*> limits[] = {{"gyroMinYEulerAngle", &T::gyroMinYEulerAngle},
                                                         {"gyroMaxYEulerAngle", &T::gyroMaxYEulerAngle},
                                                         {"gyroMinYBounceAngle", &T::gyroMinYBounceAngle},
                                                         {"gyroMaxYBounceAngle", &T::gyroMaxYBounceAngle},
                                                         {"gyroMinXEulerAngle1", &T::gyroMinXEulerAngle1},
                                                         {"gyroMaxXEulerAngle1", &T::gyroMaxXEulerAngle1},
                                                         {"gyroMinXBounceAngle1", &T::gyroMinXBounceAngle1},
                                                         {"gyroMaxXBounceAngle1", &T::gyroMaxXBounceAngle1},
                                                         {"gyroMinXEulerAngle2", &T::gyroMinXEulerAngle2},
                                                         {"gyroMaxXEulerAngle2", &T::gyroMaxXEulerAngle2},
                                                         {"gyroMinXBounceAngle2", &T::gyroMinXBounceAngle2},
                                                         {"gyroMaxXBounceAngle2", &T::gyroMaxXBounceAngle2},
                                                         {"gyroMinYEulerAngle1", &T::gyroMinYEulerAngle1},
                                                         {"gyroMaxYEulerAngle1", &T::gyroMaxYEulerAngle1},
                                                         {"gyroMinYBounceAngle1", &T::gyroMinYBounceAngle1},
                                                         {"gyroMaxYBounceAngle1", &T::gyroMaxYBounceAngle1},
                                                         {"gyroMinYEulerAngle2", &T::gyroMinYEulerAngle2},
                                                         {"gyroMaxYEulerAngle2", &T::gyroMaxYEulerAngle2},
                                                         {"gyroMinYBounceAngle2", &T::gyroMinYBounceAngle2},
                                                         {"gyroMaxYBounceAngle2", &T::gyroMaxYBounceAngle2}};
    for (const auto& [name, field] : limits) time.Property(name, field);
}

// The gesture operations take exactly their arguments: a missing table is
// not read as nil here.
void CheckArgs(const luab::ArgCount& given, int expected, const char* name) {
    // The object the method is called on is counted by the bridge.
    const int got = given.count - 1;
    // A method call with just a function has a count of 2 and so got is 1. AddLuaSimpleTap expects
    // 2, and its message reads: 'AddLuaSimpleTap' takes 2 arguments, not 1.
    if (got != expected)
        throw luab::ArgError::Plain("'" + std::string(name) + "' takes " + std::to_string(expected) +
                                    (expected == 1 ? " argument" : " arguments") + ", not " +
                                    std::to_string(got));
}

// Used when adding only. Removal looks its argument up among the recorded functions, and one
// without a record changes nothing.
void CheckFunction(const luab::Ref& func) {
    // Argument 2: the object is the first.
    if (!func.IsFunction()) throw luab::ArgError(2, "function expected");
}

// Makes the Lua-facing form of an Add operation. The target is a template argument, fixed at
// compile time, so the lambda stores nothing but the name for its messages. That is a bare pointer
// and must outlive the binding, which the string literals passed below do.
template <void (GestureListener::*Add)(const luab::Ref&, const luab::Ref&)>
auto Adder(const char* name) {
    // The last parameter is supplied by the bridge and not by the script. It tells a table left
    // out from one passed as nil, which the Ref alone would not show.
    return [name](GestureListener& listener, luab::Ref func, luab::Ref table, luab::ArgCount given) {
        // The count is checked first, so a call without arguments is told about the count and not
        // about a missing function.
        CheckArgs(given, 2, name);
        CheckFunction(func);
        (listener.*Add)(func, table);
    };
}

// The counterpart for removal: it takes the function alone, since the listener's records are keyed
// by function and the table plays no part in finding one.
template <void (GestureListener::*Remove)(const luab::Ref&)>
auto Remover(const char* name) {
    return [name](GestureListener& listener, luab::Ref func, luab::ArgCount given) {
        CheckArgs(given, 1, name);
        (listener.*Remove)(func);
    };
}

void BindGestureListener(luab::State& state) {
    using G = GestureListener;
    // Instance goes through a lambda that reads the static when it is called, so scripts get the
    // listener of that moment and not the one that existed at binding. Each operation's name is
    // written twice, as the Lua name and for the error text, and the two have to be kept equal.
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

// Called from the opener below and not from RegisterStoryBindings. Until a script requires the
// module, this class is not bound here.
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
    // A copy of the message, because the exception ends with its catch block and the error is
    // raised after it.
    std::string why;
    // The global serves as the mark of registration: if it is a table, the class is already bound
    // and is not bound again.
    lua_getglobal(L, "TriggerEventLua2D");
    const bool registered = lua_istable(L, -1);
    // Takes the tested value off again, so the stack is as the caller left it before binding
    // starts.
    lua_pop(L, 1);
    if (!registered) {
        try {
            BindTriggerEventLua2D(*luab::State::From(L));
        } catch (const std::exception& e) {
            // The exception stops here and is only recorded: it must not travel on through the Lua
            // core that called this function.
            failed = true;
            why = e.what();
        }
    }
    // Raised only here, with no native frame left to unwind.
    if (failed) return luaL_error(L, "Failed to open 'TriggerEventLua2D': %s.", why.c_str());
    // The returned table is what require remembers for the module, so later requires answer it
    // without running this function again.
    lua_getglobal(L, "TriggerEventLua2D");
    return 1;
}

// What the story-line window's scripts reach on its graph views.
void BindActionGraph(luab::State& state) {
    using N = ActionGraphNode;
    using L = ActionGraphLine;
    luab::Module global(state);
    // Binds the node types under their C++ names, so scripts can name a type where they would
    // otherwise write its number.
    global.Enum<ActionGraphNodeType>("ActionGraphNodeType")
        .Value("Option", ActionGraphNodeType::Option)
        .Value("CG", ActionGraphNodeType::CG)
        .Value("End", ActionGraphNodeType::End);
    global.Class<N, host::Component>("ActionGraphNode")
        .Method("Init", &N::Init)
        .Method("ReverseFixNodeData", &N::ReverseFixNodeData)
        .Method("Hide", &N::Hide)
        .Method("HideTails", &N::HideTails)
        .Property("IsFocus", &N::IsFocus);
    global.Class<L, host::Component>("ActionGraphLine")
        .Method("SetStateActive", &L::SetStateActive)
        .Method("ReverseFixFromPolyline", &L::ReverseFixFromPolyline)
        .Property("FromStoryID", &L::FromStoryID)
        .Property("FromActionID", &L::FromActionID)
        .Property("FromSelection", &L::FromSelection)
        .Property("ToStoryID", &L::ToStoryID)
        .Property("ToActionID", &L::ToActionID)
        .Property("ToSelections", &L::ToSelections)
        .Property("ToActionType", &L::ToActionType);
}

// What the story map's scripts reach on its markers and paths; the links
// to objects read as nil once their object is gone.
void BindStoryMap(luab::State& state) {
    using I = SectionInfo;
    using IL = SectionInfoList;
    using P = SectionPath;
    using PL = SectionPathList;
    luab::Module global(state);
    // Focus is stored as an object link but shown as a transform, while Clouds and mTestObject are
    // shown as objects. Their getters go through LiveObject, so a destroyed object is not handed
    // to a script.
    global.Class<I, host::Component>("SectionInfo")
        .StaticMethod("GetSectionInfos", &I::GetSectionInfos)
        .Method("CreateTestObject", &I::CreateTestObject)
        .Method("CleanupTestObject", &I::CleanupTestObject)
        .Method("DrawID", &I::DrawID)
        .Property("SectionID", &I::SectionID)
        .Property(
            "Focus", [](const I& i) { return TransformOf(LiveObject(i.Focus)); },
            [](I& i, TransformPtr t) { i.Focus = ObjectOf(t); })
        .Property(
            "Clouds",
            [](const I& i) {
                // Built anew on each read: adding to the result does not change the marker, and a
                // script has to assign the whole list back.
                std::vector<host::ObjectPtr> clouds;
                // A gone cloud keeps its place as a null entry, so positions still match the
                // marker's list. With the second of three gone, the result is object, null,
                // object.
                for (const auto& c : i.Clouds) clouds.push_back(LiveObject(c));
                return clouds;
            },
            [](I& i, std::vector<host::ObjectPtr> clouds) { i.Clouds.assign(clouds.begin(), clouds.end()); })
        .Property(
            "mTestObject", [](const I& i) { return LiveObject(i.mTestObject); },
            [](I& i, host::ObjectPtr o) { i.mTestObject = o; });
    // Of the two test-object operations the list offers scripts the cleanup alone; making one goes
    // through each SectionInfo.
    global.Class<IL, host::Component>("SectionInfoList")
        .Method("GetSectionInfos", &IL::GetSectionInfos)
        .Method("CleanupTestObject", &IL::CleanupTestObject)
        .Method("ShowFocus", &IL::ShowFocus)
        .Method("HideFocus", &IL::HideFocus)
        .Property(
            "TestObject", [](const IL& l) { return LiveObject(l.TestObject); },
            [](IL& l, host::ObjectPtr o) { l.TestObject = o; });
    // Duration is the live field, which Reveal reads again for every piece: a script that changes
    // it during a reveal affects the next wait, not the one under way.
    global.Class<P, host::Component>("SectionPath")
        .Method("SetActive", &P::SetActive)
        .Method("FadeIn", &P::FadeIn)
        .Method("RefreshLua", &P::RefreshLua)
        .Property("SectionID", &P::SectionID)
        .Property("SectionIDFrom", &P::SectionIDFrom)
        .Property("SectionIDTo", &P::SectionIDTo)
        .Property("Duration", &P::Duration);
    // Scripts have to call GetSectionPaths before the two operations by id, since that call builds
    // the map. A SectionID written afterwards does not move the path to the new id.
    global.Class<PL, host::Component>("SectionPathList")
        .Method("GetSectionPaths", &PL::GetSectionPaths)
        .Method("SetActivePath", &PL::SetActivePath)
        .Method("FadeIn", &PL::FadeIn);
}

}  // namespace

void RegisterStoryBindings(luab::State& state) {
    BindStoryLineDataHelper(state);
    BindStringTree(state);
    BindDiyCameras(state);
    BindGestureListener(state);
    BindActionGraph(state);
    BindStoryMap(state);
    // The text must be the one scripts pass to require. The opener uses the same name for the
    // global it tests and answers.
    state.Preload("TriggerEventLua2D", &OpenTriggerEventLua2D);
}

void AddStoryDelegates(luab::DelegateFactory& factory) {
    // The signature has to stay equal to that of GestureListener::VoidDelegate, so that a callback
    // made under this name fits the listener's callback lists.
    factory.Add<void(GestureListener::GesturePtr)>("GestureListener.VoidDelegate");
}

}  // namespace Lumara
