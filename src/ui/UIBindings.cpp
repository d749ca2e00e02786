/*
 * Exposes the window framework to Lua: the UI base class with its events, then panels, widgets,
 * masks, layers and the settings enums. RegisterUIBindings opens the global module and hands it to
 * the Bind functions, which go from the base class to the classes derived from it and then to the
 * enums. Where arguments need adapting, small lambdas turn shared pointers into raw ones, check
 * handler targets through Target and forward to the C++ object. BindUIBase and BindUIEvents fill
 * the same binder, so their names end up on one script class. This code keeps no state of its own.
 */
#include "ui/UIBindings.h"

#include "platform/host/Transform.h"
#include "platform/lua/Module.h"
#include "platform/lua/Overloads.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UISlider.h"
#include "ui/UIAnimationBindings.h"
#include "ui/UILayer.h"
#include "ui/UIHelperBindings.h"
#include "ui/UIMask.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"

namespace FrameWork {

namespace {

using TransformPtr = std::shared_ptr<host::Transform>;
using ObjectPtr = std::shared_ptr<host::SceneObject>;
using WindowPtr = std::shared_ptr<UIPanelBase>;

// The handlers' target is the first argument of every call: a table or nil.
luab::Ref Target(const char* operation, const luab::Value& target) {
    // Nil is a valid target and becomes an empty Ref, which the Add methods receive for a handler
    // without a target table.
    if (target.IsNil()) return {};
    // IsRef is tested first, so AsRef runs only on a value that holds a reference. A reference to
    // something other than a table falls through to the throw.
    if (target.IsRef() && target.AsRef().IsTable()) return target.AsRef();
    // A target of 5 given to AddLuaClick ends here with "UIBase.AddLuaClick: the target must be a
    // table or nil." Callers evaluate Target as an argument of the Add call, so the exception
    // comes before that call and no handler is registered.
    throw std::invalid_argument(std::string("UIBase.") + operation + ": the target must be a table or nil.");
}

// Registers Add<name> and Remove<name> for handlers of a scene object.
template <class AddFn, class RemoveFn>
void BindObjectEvent(luab::ClassBinder<UIBase>& ui, const char* addName, const char* removeName, AddFn add,
                     RemoveFn remove) {
    // The add callable is bound as given because its argument list differs between events, while
    // removal has one shape: object and function.
    ui.Method(addName, add);
    // The member pointer is captured by value because the stored lambda outlives this function's
    // parameters. Removal forwards only the object and the function; the target and param given at
    // registration play no part in it.
    ui.Method(removeName, [remove](UIBase& base, const ObjectPtr& go, const luab::Ref& fn) {
        (base.*remove)(go.get(), fn);
    });
}

// Handlers that take a target share one argument order: object or component, function, target,
// then param and soundID where the event has them. The name passed to Target repeats the script
// name, so change both literals together or the error will name another method.
void BindUIEvents(luab::ClassBinder<UIBase>& ui) {
    using B = UIBase;
    BindObjectEvent(
        ui, "AddLuaClick", "RemoveLuaClick",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target, int soundID) {
            b.AddLuaClick(go.get(), fn, Target("AddLuaClick", target), soundID);
        },
        &B::RemoveLuaClick);
    // The param goes before soundID, so the fourth argument means different things in the two
    // click calls: AddLuaClick(go, fn, target, 7) passes a sound, while here 7 in that place would
    // be the param. It is bound directly because no Remove name is paired with it.
    ui.Method("AddLuaParamClick", [](B& b, const ObjectPtr& go, const luab::Ref& fn,
                                     const luab::Value& target, const luab::Value& param, int soundID) {
        b.AddLuaParamClick(go.get(), fn, Target("AddLuaParamClick", target), param, soundID);
    });
    // Unlike the target, the param is not checked: it is forwarded as whatever Lua value the
    // script gave.
    BindObjectEvent(
        ui, "AddLuaButtonPressFunc", "RemoveLuaButtonPressFunc",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target,
           const luab::Value& param) {
            b.AddLuaButtonPressFunc(go.get(), fn, Target("AddLuaButtonPressFunc", target), param);
        },
        &B::RemoveLuaButtonPressFunc);
    // The three drag events take the same arguments as the button press, and each is removed
    // through its own member function.
    BindObjectEvent(
        ui, "AddLuaDrag", "RemoveLuaDrag",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target,
           const luab::Value& param) { b.AddLuaDrag(go.get(), fn, Target("AddLuaDrag", target), param); },
        &B::RemoveLuaDrag);
    BindObjectEvent(
        ui, "AddLuaDragStart", "RemoveLuaDragStart",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target,
           const luab::Value& param) {
            b.AddLuaDragStart(go.get(), fn, Target("AddLuaDragStart", target), param);
        },
        &B::RemoveLuaDragStart);
    BindObjectEvent(
        ui, "AddLuaDragEnd", "RemoveLuaDragEnd",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target,
           const luab::Value& param) {
            b.AddLuaDragEnd(go.get(), fn, Target("AddLuaDragEnd", target), param);
        },
        &B::RemoveLuaDragEnd);
    // Scroll and anchor handlers take neither param nor soundID, so the target is their last
    // argument.
    BindObjectEvent(
        ui, "AddLuaScroll", "RemoveLuaScroll",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target) {
            b.AddLuaScroll(go.get(), fn, Target("AddLuaScroll", target));
        },
        &B::RemoveLuaScroll);
    BindObjectEvent(
        ui, "AddAnchorLuaCallback", "RemoveAnchorLuaCallback",
        [](B& b, const ObjectPtr& go, const luab::Ref& fn, const luab::Value& target) {
            b.AddAnchorLuaCallback(go.get(), fn, Target("AddAnchorLuaCallback", target));
        },
        &B::RemoveAnchorLuaCallback);
    using SliderPtr = std::shared_ptr<uikit::UISlider>;
    using InputPtr = std::shared_ptr<uikit::UIInput>;
    using PopupPtr = std::shared_ptr<uikit::UIPopupList>;
    // These handlers sit on a component instead of a scene object. BindObjectEvent cannot serve
    // them, because the remover it builds accepts an ObjectPtr, so each Add and Remove is bound by
    // hand.
    ui.Method("AddLuaSliderValChanged",
              [](B& b, const SliderPtr& slider, const luab::Ref& fn, const luab::Value& target) {
                  // A null slider makes the call do nothing. Target is evaluated only inside the
                  // branch, so a wrong target raises no error in that case.
                  if (slider)
                      b.AddLuaSliderValChanged(slider.get(), fn, Target("AddLuaSliderValChanged", target));
              })
        .Method("RemoveLuaSliderValChanged",
                [](B& b, const SliderPtr& slider, const luab::Ref& fn) {
                    b.RemoveLuaSliderValChanged(slider.get(), fn);
                })
        .Method("AddInputChangeEvent",
                [](B& b, const InputPtr& input, const luab::Ref& fn, const luab::Value& target) {
                    b.AddInputChangeEvent(input.get(), fn, Target("AddInputChangeEvent", target));
                })
        .Method("RemoveInputChangeEvent",
                [](B& b, const InputPtr& input, const luab::Ref& fn) {
                    b.RemoveInputChangeEvent(input.get(), fn);
                })
        .Method("AddPopupListChangeEvent",
                [](B& b, const PopupPtr& popup, const luab::Ref& fn, const luab::Value& target) {
                    b.AddPopupListChangeEvent(popup.get(), fn, Target("AddPopupListChangeEvent", target));
                })
        .Method("RemovePopupListChangeEvent",
                [](B& b, const PopupPtr& popup, const luab::Ref& fn) {
                    b.RemovePopupListChangeEvent(popup.get(), fn);
                })
        .Method("ClearLuaButtonClick", [](B& b, const ObjectPtr& go) { b.ClearLuaButtonClick(go.get()); })
        .Method("ClearAllLuaClick", &B::ClearAllLuaClick)
        .Method("AddLuaWrapItem",
                [](B& b, int wgtID, const TransformPtr& parent, const luab::Ref& fn,
                   const luab::Value& param) { return b.AddLuaWrapItem(wgtID, parent.get(), fn, param); })
        .Method("RemoveLuaWrapItem", &B::RemoveLuaWrapItem)
        .Method("WrapItemCallBack", [](B& b, const ObjectPtr& go, int wrapIndex, int realIndex) {
            b.WrapItemCallBack(go.get(), wrapIndex, realIndex);
        });
}

void BindUIBase(luab::Module& global) {
    // Scripts create these entries through a factory that returns a shared_ptr, the same holder
    // RefList uses, so an entry built in Lua can be put straight into expItems.
    global.Class<RefData>("RefData")
        .Constructor([](std::string key, luab::AnyObject comp) {
            return std::make_shared<RefData>(std::move(key), std::move(comp));
        })
        .Property("key", &RefData::key)
        .Property("comp", &RefData::GetComp, &RefData::SetComp);
    using RefList = std::vector<std::shared_ptr<RefData>>;
    // Within the lambdas below, the parameter ui is the UIBase object and hides this binder of the
    // same name.
    auto ui = global.Class<UIBase, host::Component>("UIBase");
    // The expItems getter returns the list by value and the setter replaces it whole, so a script
    // that changes the list has to assign it back. The entries are shared pointers and stay common
    // to both copies. AddChild is bound twice, once with an integer id and once with a string path
    // as its first argument.
    ui.Property("RefObjs", &UIBase::RefObjs)
        .Property(
            "expItems", [](const UIBase& ui) { return ui.expItems; },
            [](UIBase& ui, RefList items) { ui.expItems = std::move(items); })
        .Method("GetRefData", [](const UIBase& ui) { return ui.GetRefData(); })
        .Property("BindLuaClassName", &UIBase::BindLuaClassName)
        .Property("LuaParam", &UIBase::LuaParam)
        .Property("LuaInstance", &UIBase::LuaInstance)
        .Property("ResPath", &UIBase::ResPath)
        .Property("ViewID", &UIBase::ViewID)
        .Property("ViewName", &UIBase::ViewName)
        .Method("BindLua",
                [](UIBase& ui, const std::string& name, luab::Value param) { ui.BindLua(name, param); })
        .Method("BindLuaAsy",
                [](UIBase& ui, const std::string& name, luab::Value param) {
                    // BindLuaAsy yields a routine, which has to be handed to StartRoutine to be
                    // run by this object. The script gets no result back, so it must not take the
                    // binding as finished when the call returns; BindLua is the direct call.
                    ui.StartRoutine(ui.BindLuaAsy(name, std::move(param)), "BindLuaAsy");
                })
        .Method("ReleaseLua", &UIBase::ReleaseLua)
        .Method("Create", [](UIBase& ui, int id, const std::string& viewName, const std::string& luaClass,
                             luab::Value param) { ui.Create(id, viewName, luaClass, param); })
        .Method("CreateAsy",
                [](UIBase& ui, int id, const std::string& viewName, const std::string& luaClass,
                   luab::Value param) {
                    // Works like BindLuaAsy above: the creation runs as a routine of the object,
                    // and the script receives neither the routine nor a result.
                    ui.StartRoutine(ui.CreateAsy(id, viewName, luaClass, std::move(param)), "CreateAsy");
                })
        .Method("OnCreate", &UIBase::OnCreateUI)
        .Method("SetUIInfo", &UIBase::SetUIInfo)
        .Method("RegisterSnapShot", &UIBase::RegisterSnapShot)
        .Method("IsDestroyed", [](const UIBase& ui) { return ui.IsDestroyed(); })
        .Method("Destroy", &UIBase::Destroy)
        .Method("DestroyChildren", &UIBase::DestroyChildren)
        .Method("Show", &UIBase::Show)
        .Method("Hide", &UIBase::Hide)
        .Method("AddChild", [](UIBase& ui, int id, const TransformPtr& parent,
                               luab::Value param) { return ui.AddChild(id, parent.get(), param); })
        .Method("AddChild", [](UIBase& ui, const std::string& path, const TransformPtr& parent,
                               luab::Value param) { return ui.AddChild(path, parent.get(), param); })
        .Method(
            "AddChildWithResPath",
            [](UIBase& ui, const std::string& path, const TransformPtr& parent, const std::string& luaClass,
               luab::Value param) { return ui.AddChildWithResPath(path, parent.get(), luaClass, param); })
        .Method("RemoveChild", &UIBase::RemoveChild)
        .Method("StartLuaCoroutine",
                [](UIBase& ui, luab::Ref func, luab::Ref target) { ui.StartLuaCoroutine(func, target); });
    // The events go onto the binder filled above, so scripts find them on UIBase and on the
    // classes bound with it as their base.
    BindUIEvents(ui);
}

void BindWindows(luab::Module& global) {
    // Naming UIBase as the base gives windows its methods and events, so only the window's own
    // members are listed. The enum properties use types that are registered afterwards: Layer in
    // BindLayers, the other three in BindSettings.
    global.Class<UIPanelBase, UIBase>("UIPanelBase")
        .Property(
            "UIStyle", [](const UIPanelBase& w) { return w.UIStyle; },
            [](UIPanelBase& w, GlobalConstant::UIStyle v) { w.UIStyle = v; })
        .Property(
            "UIShowType", [](const UIPanelBase& w) { return w.UIShowType; },
            [](UIPanelBase& w, GlobalConstant::UIShowType v) { w.UIShowType = v; })
        .Property(
            "LifeCycle", [](const UIPanelBase& w) { return w.LifeCycle; },
            [](UIPanelBase& w, GlobalConstant::LifeCycle v) { w.LifeCycle = v; })
        .Property(
            "Layer", [](const UIPanelBase& w) { return w.Layer; },
            [](UIPanelBase& w, UILayer::Layer v) { w.Layer = v; })
        .Property("EnableEscHandler", &UIPanelBase::EnableEscHandler, &UIPanelBase::SetEnableEscHandler)
        .Property("SelfPanel", &UIPanelBase::SelfPanel)
        .Property("BottomPanel", &UIPanelBase::BottomPanel)
        .Property("TopPanel", &UIPanelBase::TopPanel)
        .Property("MaxDepth", &UIPanelBase::MaxDepth)
        .Property("MinDepth", &UIPanelBase::MinDepth)
        .Method("InitDepthInfo", &UIPanelBase::InitDepthInfo)
        .Method("AdjustLayerTo", &UIPanelBase::AdjustLayerTo)
        .Method("IsWndActive", &UIPanelBase::IsWndActive)
        .Method("OnClickEsc", &UIPanelBase::OnClickEsc)
        .Method("GetMaskButton", &UIPanelBase::GetMaskButton)
        .Method("SnapShot", &UIPanelBase::SnapShot)
        .Method("RestoreSnapShot", &UIPanelBase::RestoreSnapShot)
        .Method("AddHidedWnd", &UIPanelBase::AddHidedWnd)
        .Method("RemoveHidedWnd", &UIPanelBase::RemoveHidedWnd)
        .Method("GetHidedWndsByMe", [](const UIPanelBase& w) { return w.GetHidedWndsByMe(); })
        .Method("ClearHidedWnd", &UIPanelBase::ClearHidedWnd)
        .Method("SetHiderWnd", &UIPanelBase::SetHiderWnd)
        .Method("GetHiderWnd", &UIPanelBase::GetHiderWnd);
    // Reset is the one name a widget adds; everything else comes from UIBase.
    global.Class<WidgetBase, UIBase>("WidgetBase").Method("Reset", &WidgetBase::Reset);
    // Bound without members of its own, so scripts know the type and use it through its Component
    // base.
    global.Class<UIMask, host::Component>("UIMask");
}

void BindLayers(luab::State& state, luab::Module& global) {
    using Band = UILayer::Layer;
    // The operations are static and are called on the class itself, not on an instance.
    global.Class<UILayer>("UILayer")
        .Constructor<>()
        .StaticMethod("AddUI", &UILayer::AddUI)
        .StaticMethod("RemoveUI", &UILayer::RemoveUI)
        .StaticMethod("GetTopWnd", &UILayer::GetTopWnd)
        .StaticMethod("GetBottomWnd", &UILayer::GetBottomWnd)
        .StaticMethod("GetTopLayerIndex", &UILayer::GetTopLayerIndex)
        .StaticMethod("BringForward", &UILayer::BringForward)
        .StaticMethod("MoveBehind", [](const WindowPtr&, const WindowPtr&) {})
        .StaticMethod("MoveBehind", [](const WindowPtr&) {})
        .StaticMethod("MoveFront", [](const WindowPtr&, const WindowPtr&) {})
        .StaticMethod("MoveFront", [](const WindowPtr&) {});
    // This module has the same name as the class bound above, which is how scripts reach the enum
    // as UILayer.Layer. The class goes into the global module, the enum into this one, hence the
    // two parameters of the function.
    luab::Module layer(state, "UILayer");
    // The strings are what scripts see, so renaming an enumerator in C++ leaves them as they are.
    // A band added to the C++ enum stays unknown to scripts until it gets a Value line here.
    layer.Enum<Band>("Layer")
        .Value("SceneLayer", Band::SceneLayer)
        .Value("NormalLayer", Band::NormalLayer)
        .Value("PopupLayer", Band::PopupLayer)
        .Value("Tutorials", Band::Tutorials)
        .Value("InfoLayer", Band::InfoLayer)
        .Value("LoadingLayer", Band::LoadingLayer)
        .Value("SystemMsgLayer", Band::SystemMsgLayer)
        .Value("ServiceLayer", Band::ServiceLayer)
        .Value("TopLayer", Band::TopLayer)
        .Value("CursorLayer", Band::CursorLayer);
}

void BindSettings(luab::State& state) {
    using C = GlobalConstant;
    // These enums live in a table of their own, so the function needs the state and not the global
    // module.
    luab::Module constants(state, "GlobalConstant");
    constants.Enum<C::UIShowType>("UIShowType")
        .Value("NONE", C::UIShowType::NONE)
        .Value("MASK", C::UIShowType::MASK);
    // Lua names are case-sensitive and the enums differ: the style is UIStyle.NORMAL, the life
    // cycle LifeCycle.Normal.
    constants.Enum<C::UIStyle>("UIStyle")
        .Value("NORMAL", C::UIStyle::NORMAL)
        .Value("HideOther", C::UIStyle::HideOther);
    // Scripts must write DontDestryOnLoad exactly as spelled here; changing the string would break
    // those that use it.
    constants.Enum<C::LifeCycle>("LifeCycle")
        .Value("Normal", C::LifeCycle::Normal)
        .Value("DontDestryOnLoad", C::LifeCycle::DontDestryOnLoad);
}

}  // namespace

void RegisterUIBindings(luab::State& state) {
    // Without a name argument the module is the global table, so the classes bound through it need
    // no prefix in scripts.
    luab::Module global(state);
    // Comes first because the panel and widget classes name UIBase as their base.
    BindUIBase(global);
    BindWindows(global);
    BindLayers(state, global);
    BindSettings(state);
    // The helper and animation bindings receive the state, not this global module, and choose
    // their own modules.
    RegisterUIHelperBindings(state);
    RegisterUIAnimationBindings(state);
}

}  // namespace FrameWork
