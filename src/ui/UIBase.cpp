/*
 * Carries host notices to a bound Lua instance and runs the life of a window component from
 * template fields to teardown. ReadFields fills the names and references, Create binds the
 * window's own class and then its pre-created children, and from then on CallProtocol sends
 * notices to the LuaInstance that BindLua stored. Destroy goes the other way: it releases the
 * window's instance, then those of the pre-created children, then gives up the object and the
 * asset. Children added at run time are kept in a list of their own, and RemoveChild has to be
 * called for them before the window is destroyed, or CheckChildren logs them as left over.
 */
#include "ui/UIBase.h"

#include <exception>

#include <lua.hpp>

#include "content/ResManager.h"
#include "framework/LMDebuger.h"
#include "framework/WaitForCompleta.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/lua/Protected.h"
#include "platform/lua/TableAccess.h"
#include "ui/WidgetBase.h"
#include "ui/WindowLua.h"

namespace FrameWork {

namespace {

// An absent key answers the fallback, but a key that is present with another type, JSON null
// included, raises. ReadFields passes each field's current value as its own fallback, so a
// template that leaves the key out changes nothing.
std::string TextField(const nlohmann::json& fields, const char* key, const std::string& fallback) {
    if (!fields.contains(key)) return fallback;
    if (!fields[key].is_string())
        throw std::invalid_argument(std::string("Failed to read '") + key + "': it must be a text.");
    return fields[key].get<std::string>();
}

// Runs inside a protected call with the object at 1 and the key at 2. lua_gettable swaps the key
// for the value and may run a metamethod, whose error then ends at that call instead of unwinding
// through C++ frames.
int IndexField(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// object[key] as the index operation finds it, through the object's table
// and the tables its metatables' "__index" name, none of which can raise.
// False, with nothing pushed, where the operation would call a metamethod or
// index a value that is no table: that lookup needs a protected call.
bool PushPlainField(lua_State* L, int object, int key) {
    lua_pushliteral(L, "__index");
    const int index = lua_gettop(L);
    lua_pushvalue(L, object);
    // The index operation's own bound on a chain of "__index" tables.
    constexpr int kChain = 100;
    // Each round looks in one table. With an instance whose metatable has "__index" = Class, and
    // "OnShow" defined in Class, round 0 misses in the instance and moves on to Class, and round 1
    // finds the function. A miss in a table without a metatable, or with a metatable that has no
    // "__index", is a plain nil and still counts as success.
    for (int depth = 0; depth < kChain && lua_type(L, -1) == LUA_TTABLE; ++depth) {
        lua_pushvalue(L, key);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1) || !lua_getmetatable(L, -2)) {
            // The result takes the slot of the "__index" string and the rest is cut off, so a true
            // return leaves exactly one new value on the stack.
            lua_replace(L, index);
            lua_settop(L, index);
            return true;
        }
        lua_pushvalue(L, index);
        lua_rawget(L, -2);  // table, nil, metatable, its "__index"
        if (lua_isnil(L, -1)) {
            lua_replace(L, index);
            lua_settop(L, index);
            return true;
        }
        // Puts the "__index" value in the place of the table just searched, then drops the nil and
        // the metatable. If that value is a function or other non-table, the loop condition ends
        // the walk and the caller must use the protected lookup.
        lua_replace(L, -4);
        lua_pop(L, 2);
    }
    lua_settop(L, index - 1);
    return false;
}

// The key must be present, since operator[] on a const json does not allow a missing one;
// ReadFields tests contains first. The reference points into `fields` and is good only as long as
// that lives.
const nlohmann::json& FieldArray(const nlohmann::json& fields, const char* key) {
    if (!fields[key].is_array())
        throw std::invalid_argument(std::string("Failed to read '") + key + "': it must be an array.");
    return fields[key];
}

// Runs every step of a teardown, keeping the first error for the end.
class FirstError {
public:
    // Later steps run whatever the earlier ones threw, and only the first exception is kept. If
    // children 3, 2 and 1 are released in that order and 3 and 1 raise, all three are still
    // released and Rethrow raises the error of 3.
    template <class F>
    void Run(F&& step) {
        try {
            step();
        } catch (...) {
            if (!m_error) m_error = std::current_exception();
        }
    }
    void Rethrow() const {
        if (m_error) std::rethrow_exception(m_error);
    }

private:
    std::exception_ptr m_error;
};

}  // namespace

// Entries are appended to expItems and RefObjs in template order, which matters for expItems
// because FindRef takes the first match. A malformed entry raises at once, leaving the ones before
// it already added.
void UIBase::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    BindLuaClassName = TextField(fields, "BindLuaClassName", BindLuaClassName);
    LuaParam = TextField(fields, "LuaParam", LuaParam);
    if (fields.contains("RefObjects")) {
        for (const auto& entry : FieldArray(fields, "RefObjects")) {
            // The order of the tests counts: is_object and contains come first because operator[]
            // on a const json may be used only on an object that has the key.
            if (!entry.is_object() || !entry.contains("key") || !entry["key"].is_string())
                throw std::invalid_argument("Failed to read 'RefObjects': every entry needs a text 'key'.");
            if (entry.contains("component") && !entry["component"].is_string())
                throw std::invalid_argument("Failed to read 'RefObjects': a 'component' must be a text.");
            expItems.push_back(RefData::Named(entry["key"].get<std::string>(), context.ResolveObject(entry),
                                              entry.value("component", std::string())));
        }
    }
    if (fields.contains("RefObjs"))
        for (const auto& entry : FieldArray(fields, "RefObjs")) {
            if (!entry.is_object() && !entry.is_string())
                throw std::invalid_argument("Failed to read 'RefObjs': every entry must name an object.");
            RefObjs.emplace_back(context.ResolveObject(entry));
        }
}

void UIBase::CallProtocol(const char* name, const std::vector<luab::Value>& args) {
    // Every notice of every window comes through here: the method is looked
    // up without a protected call where the lookup cannot raise, and one
    // message handler serves both calls. The instance is held by the stack
    // from here on, so the call may rebind or release this component.
    int base = 0;
    // From here base + 1 holds the message handler, base + 2 the instance and base + 3 the name,
    // so the looked-up method lands at base + 4. The lookup works up to base + 8 and the call
    // itself up to base + 5 plus the argument count, which the extra 10 slots leave room for.
    lua_State* L = LuaInstance.BeginCall(static_cast<int>(args.size()) + 10, base);
    if (!L) return;
    try {
        lua_pushstring(L, name);
        if (!PushPlainField(L, base + 2, base + 3)) {
            lua_pushcfunction(L, &IndexField);
            lua_pushvalue(L, base + 2);
            lua_pushvalue(L, base + 3);
            luab::ProtectedCallAt(L, base + 1, 2, 1);
        }
        // An instance that has no such function is skipped silently, so a Lua class defines just
        // the notices it wants.
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            // The instance goes first, as in a Lua colon call. OnApplicationFocus has one
            // argument, so two values are passed: the instance and the flag.
            lua_pushvalue(L, base + 2);
            for (const auto& arg : args) arg.Push(L);
            luab::ProtectedCallAt(L, base + 1, static_cast<int>(args.size()) + 1, 0);
        }
    } catch (...) {
        // An error must leave the stack as balanced as a normal return, or each failing notice
        // would leave values behind.
        lua_settop(L, base);
        throw;
    }
    lua_settop(L, base);
}

void UIBase::OnCreate() {
    CallProtocol("Awake");
}

void UIBase::OnStart() {
    CallProtocol("Start");
}

void UIBase::OnEnable() {
    CallProtocol("OnShow");
}

// The flag stays set while nothing is bound, so a component bound late still gets its one call. It
// is cleared before the call, so a script that raises is not called again on the next step.
void UIBase::OnFixedUpdate() {
    if (!mFirstCallFixedUpdate || !IsBound()) return;
    mFirstCallFixedUpdate = false;
    CallProtocol("FirstCallFixedUpdate");
}

void UIBase::OnDisable() {
    CallProtocol("OnHide");
}

void UIBase::OnFocus(bool focused) {
    CallProtocol("OnApplicationFocus", {luab::Value(focused)});
}

void UIBase::OnPause(bool paused) {
    CallProtocol("OnApplicationPause", {luab::Value(paused)});
}

void UIBase::BindLua(const std::string& luaFileName, const luab::Value& param,
                     std::shared_ptr<WaitForCompleta> cor) {
    // Set before the outcome is known, so LuaClassName() tells the last class asked for even when
    // the binding failed; IsBound() tells whether an instance is held.
    mLuaClassName = luaFileName;
    if (luaFileName.empty()) return;
    try {
        luab::Ref create = WindowLua::ClassFunction(luaFileName + ".new");
        lua_State* L = create.IsFunction() ? create.L() : nullptr;
        if (!L) return;
        const int top = lua_gettop(L);
        create.Push(L);
        // The three arguments of ".new" are this component, the parameter and the waiter. Nil
        // fills the waiter's place so that the count of 3 given to lua_pcall holds in both cases.
        ScriptValue().Push(L);
        param.Push(L);
        if (cor)
            luab::Value::Object(std::move(cor)).Push(L);
        else
            lua_pushnil(L);
        // Without a message handler: a class that cannot make an instance
        // is no fault to report, it leaves the component as it was.
        if (lua_pcall(L, 3, 1, 0) != 0) {
            lua_settop(L, top);
            return;
        }
        // Assigning lets the earlier instance's registry slot go.
        LuaInstance = luab::Ref::FromStack(L, -1);
        lua_settop(L, top);
    } catch (const std::exception&) {
        // As above: the component stays as it was.
    }
}

// The name and parameter are taken by value because the coroutine may outlive the caller's own
// copies.
host::Routine UIBase::BindLuaAsy(std::string luaFileName, luab::Value param) {
    auto waiter = std::make_shared<WaitForCompleta>();
    // BindLua reports no failure, so the earlier instance is kept for comparison: an unchanged
    // LuaInstance means that nothing new was bound and nobody would complete the waiter.
    const luab::Ref before = LuaInstance;
    BindLua(luaFileName, param, waiter);
    if (!LuaInstance.IsPresent() || LuaInstance == before) {
        LMDebuger::LogWarningFormat(LoggeTag::NONE, "BindLuaAsy: nothing was bound to the Lua class '{0}'.",
                                    luaFileName);
        co_return;
    }
    std::shared_ptr<host::Waiter> wait = waiter;
    co_await wait;
}

luab::Value UIBase::ScriptValue() {
    return luab::Value::Object(std::static_pointer_cast<UIBase>(shared_from_this()));
}

// The member is emptied before the script runs. During "Destroy" the component therefore already
// counts as unbound, and a nested ReleaseLua returns at once instead of calling "Destroy" twice.
void UIBase::ReleaseLua() {
    if (!LuaInstance.IsPresent()) return;
    luab::Ref instance = std::move(LuaInstance);
    LuaInstance = {};
    instance.CallMethod("Destroy");
}

void UIBase::SetUIInfo(int id, const std::string& viewName) {
    ViewID = id;
    ViewName = viewName;
}

// The id and name are set first so that ".new" can already read them from the component it is
// given. The window binds before its children, so its instance exists when theirs are made.
void UIBase::Create(int id, const std::string& viewName, const std::string& luaClass,
                    const luab::Value& param) {
    SetUIInfo(id, viewName);
    BindLua(luaClass, param);
    std::vector<std::shared_ptr<UIBase>> found;
    if (auto* object = Object()) object->GetComponentsInChildren<UIBase>(found, true);
    for (auto& component : found)
        if (component.get() != this) mChildrenPreCreated.push_back(std::move(component));
    const auto children = mChildrenPreCreated;  // a child's ".new" may add more
    for (const auto& child : children) child->OnCreateUI();
}

void UIBase::OnCreateUI() {
    // Children added at run time are marked Add and bound by their own Create. The window's ".new"
    // may have added some before the search in Create finds them, and this test keeps those from
    // being bound a second time.
    if (mCreateType == CreateType::Awake && !BindLuaClassName.empty())
        BindLua(BindLuaClassName, luab::Value(LuaParam));
}

host::Routine UIBase::CreateAsy(int id, std::string viewName, std::string luaClass, luab::Value param) {
    SetUIInfo(id, viewName);
    co_await BindLuaAsy(std::move(luaClass), std::move(param));
}

// The script side goes first, while the object still exists for it to use. The guard makes a
// second call do nothing, also one made from a Lua "Destroy" while the teardown is still running.
void UIBase::Destroy() {
    if (mIsDestoryed || m_tearingDown) return;
    m_tearingDown = true;
    FirstError error;
    error.Run([this] { ReleaseLua(); });
    error.Run([this] { DestroyChildren(); });
    CheckChildren();
    if (auto* object = Object(); object && !object->IsDestroyed()) host::Host::Current().Destroy(object);
    if (auto* res = ResManager::Instance()) error.Run([&] { res->UnLoadAsset(ResPath); });
    // Marked as destroyed before the kept error is raised, so a caller that catches it and calls
    // Destroy again does not give the asset back twice.
    mIsDestoryed = true;
    m_tearingDown = false;
    error.Rethrow();
}

void UIBase::DestroyChildren() {
    FirstError error;
    // The list is moved out first, so a script that changes mChildrenPreCreated during its
    // "Destroy" cannot disturb the loop. Children are released last to first, and only their Lua
    // side ends here.
    auto children = std::move(mChildrenPreCreated);
    mChildrenPreCreated.clear();
    for (auto it = children.rbegin(); it != children.rend(); ++it) error.Run([&] { (*it)->ReleaseLua(); });
    error.Rethrow();
}

void UIBase::CheckChildren() {
    for (const auto& child : mChildrenDynamicAdd)
        LMDebuger::LogErrorFormat("!!! ParentUI:{0} NoRemoved Child:{1} {2}", ViewName, child->ViewName,
                                  child->mLuaClassName);
}

// Makes no protocol call itself: "OnShow" comes from the host's enable notice, and "OnHide"
// likewise from the disable notice after Hide.
void UIBase::Show() {
    if (auto* object = Object(); object && !object->IsDestroyed()) object->SetActive(true);
}

void UIBase::Hide() {
    if (auto* object = Object(); object && !object->IsDestroyed()) object->SetActive(false);
}

void UIBase::LogScriptSide(const char* operation, const std::string& what) {
    LMDebuger::LogErrorFormat("UIBase.{0} is no longer to be used: call the script-side \"{0}\" instead. {1}",
                              operation, what);
}

std::shared_ptr<UIBase> UIBase::LoadUIRes(const char* operation, const std::string& path,
                                          host::Transform* parent) {
    luab::Value where;
    // The pointer handed to the scripts shares ownership with the transform's owner but points at
    // the transform, so the owner stays alive while the value is held. Without a parent, the value
    // stays at its default.
    if (parent && parent->Owner())
        where = luab::Value::Object(
            std::shared_ptr<host::Transform>(parent->Owner()->shared_from_this(), parent));
    luab::Value answer = WindowLua::CallManager("LoadUIRes", {luab::Value(path), where});
    auto child = answer.IsObject() ? answer.As<UIBase>() : nullptr;
    if (!child)
        LMDebuger::LogErrorFormat("UIBase.{0}: uiManager.LoadUIRes('{1}') answered no window component.",
                                  operation, path);
    return child;
}

std::shared_ptr<UIBase> UIBase::AddChild(int wgtID, host::Transform* parent, const luab::Value& param) {
    luab::Value info = WindowLua::CallManager("GetUIInfo", {luab::Value(wgtID)});
    if (!info.IsRef() || !info.AsRef().IsTable())
        throw std::runtime_error("UIBase.AddChild: uiManager.GetUIInfo(" + std::to_string(wgtID) +
                                 ") answered no window info table.");
    const luab::Ref table = info.AsRef();
    luab::Value resPath = luab::TableField(table, "ResPath");
    if (!resPath.IsString())
        throw std::runtime_error("UIBase.AddChild: the window info of " + std::to_string(wgtID) +
                                 " has no text \"ResPath\".");
    auto child = LoadUIRes("AddChild", resPath.AsString(), parent);
    if (!child) return nullptr;
    // Must be set before Create and Show: with this mark OnCreateUI leaves the child alone.
    child->mCreateType = CreateType::Add;
    child->Create(static_cast<int>(luab::TableField(table, "ID").AsInteger()),
                  luab::TableField(table, "ViewName").AsString(),
                  luab::TableField(table, "ClassName").AsString(), param);
    // Shown only after Create, so that the instance is bound when the enable notice asks for
    // "OnShow".
    child->Show();
    LogScriptSide("AddChild", resPath.AsString());
    mChildrenDynamicAdd.push_back(child);
    return child;
}

std::shared_ptr<UIBase> UIBase::AddChild(const std::string& childPrefabPath, host::Transform* parent,
                                         const luab::Value& param) {
    LogScriptSide("AddChildEx", childPrefabPath);
    auto child = LoadUIRes("AddChild", childPrefabPath, parent);
    if (!child) return nullptr;
    child->mCreateType = CreateType::Add;
    // There is no window info for a bare path, so the id is -1, the object's name serves as view
    // name and the template's own class is bound.
    child->Create(-1, child->Name(), child->BindLuaClassName, param);
    child->Show();
    mChildrenDynamicAdd.push_back(child);
    return child;
}

std::shared_ptr<WidgetBase> UIBase::AddChildWithResPath(const std::string& resPath, host::Transform* parent,
                                                        const std::string& luaClassPath,
                                                        const luab::Value& param) {
    LogScriptSide("AddChildWithResPath", resPath);
    auto loaded = LoadUIRes("AddChildWithResPath", resPath, parent);
    auto child = std::dynamic_pointer_cast<WidgetBase>(loaded);
    if (!child) {
        // What was loaded holds a reference of its template: give both back.
        if (loaded) loaded->Destroy();
        throw std::runtime_error("UIBase.AddChildWithResPath: '" + resPath + "' is no widget (WidgetBase).");
    }
    // Binds directly rather than through Create, so the widget gets no id or view name and its own
    // pre-created children are not collected.
    child->BindLua(luaClassPath, param);
    child->Show();
    mChildrenDynamicAdd.push_back(child);
    return child;
}

void UIBase::RemoveChild(const std::shared_ptr<UIBase>& child, bool /*immediatelyDestroy*/) {
    if (!child) return;
    LogScriptSide("RemoveChild", child->Name());
    // Hiding comes before Destroy because a disable notice can reach the script as "OnHide" only
    // while the instance is still bound.
    child->Hide();
    if (auto* object = child->Object(); object && !object->IsDestroyed())
        object->transform().SetParent(nullptr);
    std::erase(mChildrenDynamicAdd, child);
    child->Destroy();
}

host::Routine UIBase::LuaCoroutine(luab::Ref func, luab::Ref target) {
    co_await host::WaitNextFrame{};
    // Tested after the wait, since the instance may have been released during that frame.
    if (IsBound()) func.Call({luab::Value(target)});
}

host::RoutineHandle UIBase::StartLuaCoroutine(luab::Ref func, luab::Ref target) {
    return StartRoutine(LuaCoroutine(std::move(func), std::move(target)), "StartLuaCoroutine");
}

// A linear search in template order: with two entries of one key, the first wins. The pointer
// belongs to expItems and must not outlive its entry there.
const RefData* UIBase::FindRef(const std::string& name) const {
    for (const auto& ref : expItems)
        if (ref && ref->key == name) return ref.get();
    return nullptr;
}

}  // namespace FrameWork
