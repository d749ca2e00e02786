#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"
#include "ui/LuaRecordMap.h"
#include "ui/RefData.h"

namespace host {
class Transform;
}

namespace uikit {
class UIInput;
class UIPopupList;
class UISlider;
}  // namespace uikit

namespace FrameWork {

class WaitForCompleta;
class WidgetBase;

// How a window component came to exist.
enum class CreateType : int32_t { Awake = 0, Add = 1 };

// The native half of a window or widget; the other half is an instance
// table of a Lua class, bound through "<class>.new". The host's notices to
// the component become the Lua window protocol ("Awake", "OnShow", "Start",
// "FirstCallFixedUpdate", "OnHide", "OnApplicationFocus",
// "OnApplicationPause"), sent only while bound; "Destroy" goes with the
// instance when it is released, never with the object alone: a child left
// in a destroyed window's hierarchy ends without it.
//
// Template fields: "BindLuaClassName", "LuaParam" (a pre-created child's
// class and its parameter text) and "RefObjects": [{"key": "Txt_Content",
// "ref": "Tip/Txt", "component": "UILabel"}, ...] ("component" left out for
// the object), which become the scripts' `expItems`, and "RefObjs": [{"ref":
// "Tip"}, ...], objects the scripts read and the native side never does.
class UIBase : public host::Component {
public:
    // The first reference whose key equals `name`, as a T: null when no key
    // matches or the stored object is none or gone; a stored reference of
    // another type raises std::runtime_error (an invalid cast).
    template <class T>
    std::shared_ptr<T> GetRefObject(const std::string& name) const;
    const std::vector<std::shared_ptr<RefData>>& GetRefData() const { return expItems; }

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

    // Host notices, turned into protocol calls.
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnFixedUpdate() override;
    void OnDisable() override;
    void OnFocus(bool focused) override;
    void OnPause(bool paused) override;

    // Binds to the class `luaFileName`: its ".new"(this, param, cor) answers
    // the instance. A failed binding (no class name, no ".new", an error in
    // it) is silent and keeps the earlier instance; a later one replaces the
    // instance without "Destroy" to the earlier one.
    void BindLua(const std::string& luaFileName, const luab::Value& param,
                 std::shared_ptr<WaitForCompleta> cor = nullptr);
    // Binds with a waiter and ends when the class completes it; at once,
    // with a warning, when nothing was bound, since nothing could complete it.
    host::Routine BindLuaAsy(std::string luaFileName, luab::Value param);
    // If bound: "Destroy"(instance), then the instance is let go.
    void ReleaseLua();

    virtual void Create(int id, const std::string& viewName, const std::string& luaClass,
                        const luab::Value& param);
    // Binds a pre-created child to the class its template names (the Lua
    // name is "OnCreate"; the host's creation notice has the C++ one).
    virtual void OnCreateUI();
    virtual void RegisterSnapShot() {}
    virtual void SetUIInfo(int id, const std::string& viewName);
    virtual host::Routine CreateAsy(int id, std::string viewName, std::string luaClass, luab::Value param);
    virtual bool IsDestroyed() const { return mIsDestoryed; }
    // Ends the pair and the object. Every step runs even when a Lua
    // "Destroy" raises, so the window never stays on screen holding its
    // bundle; the first error is raised after the teardown.
    virtual void Destroy();
    virtual void DestroyChildren();
    virtual void Show();
    virtual void Hide();

    // Children added at run time; each logs that the scripts' own
    // operation of that name is the one to use.
    std::shared_ptr<UIBase> AddChild(int wgtID, host::Transform* parent, const luab::Value& param);
    std::shared_ptr<UIBase> AddChild(const std::string& childPrefabPath, host::Transform* parent,
                                     const luab::Value& param);
    std::shared_ptr<WidgetBase> AddChildWithResPath(const std::string& resPath, host::Transform* parent,
                                                    const std::string& luaClassPath,
                                                    const luab::Value& param);
    void RemoveChild(const std::shared_ptr<UIBase>& child, bool immediatelyDestroy);

    // func(target) one frame later, while still bound; the routine dies
    // with the object's deactivation or destruction.
    host::RoutineHandle StartLuaCoroutine(luab::Ref func, luab::Ref target);
    host::Routine LuaCoroutine(luab::Ref func, luab::Ref target);

    // Lua handlers of the window's UI objects, called as func(target, ...)
    // with the target first even when it is none. Each is recorded per
    // object and function (two references to one function are one key); a
    // second registration of a function for one object and event replaces
    // the first, which is unhooked first. A none object or function is an
    // std::invalid_argument naming the operation, and nothing is recorded.
    void AddLuaClick(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target, int soundID);
    void AddLuaParamClick(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                          const luab::Value& param, int soundID);
    void AddLuaButtonPressFunc(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                               const luab::Value& param);
    void AddLuaDrag(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                    const luab::Value& param);
    void AddLuaDragStart(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                         const luab::Value& param);
    void AddLuaDragEnd(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                       const luab::Value& param);
    void AddLuaScroll(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target);
    // Does nothing at all without a slider.
    void AddLuaSliderValChanged(uikit::UISlider* slider, const luab::Ref& func, const luab::Ref& target);
    void AddInputChangeEvent(uikit::UIInput* input, const luab::Ref& luafunc, const luab::Ref& target);
    void AddPopupListChangeEvent(uikit::UIPopupList* popup, const luab::Ref& luafunc,
                                 const luab::Ref& target);
    // Records nothing when go has no anchored rectangle.
    void AddAnchorLuaCallback(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target);

    // Each unhooks the function's handler and lets the function go;
    // removing what was never added does nothing. RemoveLuaClick takes
    // plain and parameter clicks alike.
    void RemoveLuaClick(host::SceneObject* go, const luab::Ref& luafunc);
    void RemoveLuaButtonPressFunc(host::SceneObject* go, const luab::Ref& luafunc);
    void RemoveLuaDrag(host::SceneObject* go, const luab::Ref& luafunc);
    void RemoveLuaDragStart(host::SceneObject* go, const luab::Ref& luafunc);
    void RemoveLuaDragEnd(host::SceneObject* go, const luab::Ref& luafunc);
    void RemoveLuaScroll(host::SceneObject* go, const luab::Ref& luafunc);
    void RemoveLuaSliderValChanged(uikit::UISlider* slider, const luab::Ref& func);
    void RemoveInputChangeEvent(uikit::UIInput* input, const luab::Ref& luafunc);
    void RemovePopupListChangeEvent(uikit::UIPopupList* popup, const luab::Ref& luafunc);
    void RemoveAnchorLuaCallback(host::SceneObject* go, const luab::Ref& luafunc);
    // Every click handler of go goes; its (empty) record stays.
    void ClearLuaButtonClick(host::SceneObject* go);
    // The same for every object, then the records go too.
    void ClearAllLuaClick();

    // Adds the widget `wgtID` under a recycling list (through AddChild) and
    // makes this component the list's item handler; each reuse of an item
    // then calls the function recorded for the widget on it. A child that
    // is no widget is taken away again and raises std::runtime_error, the
    // list's handler left as it was.
    std::shared_ptr<WidgetBase> AddLuaWrapItem(int wgtID, host::Transform* parent,
                                               const luab::Ref& callBackFunc, const luab::Value& param);
    void RemoveLuaWrapItem(const std::shared_ptr<WidgetBase>& child);
    // callBackFunc(widget's instance, go, wrapIndex, realIndex) when the
    // widget on go has a record.
    void WrapItemCallBack(host::SceneObject* go, int wrapIndex, int realIndex);

    // This component as the scripts see it: of its own class, so a window's
    // ".new" reaches the window's members.
    virtual luab::Value ScriptValue();

    bool IsBound() const { return LuaInstance.IsPresent(); }
    const std::string& LuaClassName() const { return mLuaClassName; }
    const std::vector<std::shared_ptr<UIBase>>& ChildrenPreCreated() const { return mChildrenPreCreated; }
    const std::vector<std::shared_ptr<UIBase>>& ChildrenDynamicAdd() const { return mChildrenDynamicAdd; }

    std::string BindLuaClassName;
    std::string LuaParam;
    std::string ResPath;
    int ViewID = 0;
    std::string ViewName;
    luab::Ref LuaInstance;
    CreateType mCreateType = CreateType::Awake;
    std::vector<luab::AnyObject> RefObjs;
    std::vector<std::shared_ptr<RefData>> expItems;

    using ObjectEvents = LuaRecordMap<host::SceneObject, LuaCallbackMap>;
    ObjectEvents mButtonEvents;
    ObjectEvents mButtonPressEvents;
    ObjectEvents mButtonDragEvents;
    ObjectEvents mButtonDragStartEvents;
    ObjectEvents mButtonDragEndEvents;
    ObjectEvents mButtonScrollEvents;
    LuaRecordMap<WidgetBase, luab::Ref> mWrapItems;
    LuaRecordMap<uikit::UISlider, LuaCallbackMap> mSliderValChangedEvents;
    LuaRecordMap<uikit::UIInput, LuaCallbackMap> mInputChangeEventMap;
    LuaRecordMap<uikit::UIPopupList, LuaCallbackMap> mPopupEvents;
    ObjectEvents mAnchorEvents;

protected:
    // instance:name(args...) when bound and the instance has it.
    void CallProtocol(const char* name, const std::vector<luab::Value>& args = {});
    // Loads a template instance through the scripts' "LoadUIRes"; null,
    // logged, when the answer is no window component.
    std::shared_ptr<UIBase> LoadUIRes(const char* operation, const std::string& path,
                                      host::Transform* parent);
    // Logs that `operation` belongs to the scripts now, naming `what`.
    static void LogScriptSide(const char* operation, const std::string& what);

    bool mIsDestoryed = false;
    std::string mLuaClassName;
    std::vector<std::shared_ptr<UIBase>> mChildrenPreCreated;
    std::vector<std::shared_ptr<UIBase>> mChildrenDynamicAdd;
    bool mFirstCallFixedUpdate = true;

private:
    void CheckChildren();
    const RefData* FindRef(const std::string& name) const;

    bool m_tearingDown = false;
};

template <class T>
std::shared_ptr<T> UIBase::GetRefObject(const std::string& name) const {
    const RefData* ref = FindRef(name);
    return ref ? ref->As<T>() : nullptr;
}

}  // namespace FrameWork
