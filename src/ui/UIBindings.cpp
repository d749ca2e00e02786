#include "ui/UIBindings.h"

#include "platform/host/Transform.h"
#include "platform/lua/Module.h"
#include "platform/lua/Overloads.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIPanel.h"
#include "ui/UILayer.h"
#include "ui/UIHelperBindings.h"
#include "ui/UIMask.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"

namespace FrameWork {

namespace {

using TransformPtr = std::shared_ptr<host::Transform>;
using WindowPtr = std::shared_ptr<UIPanelBase>;

void BindUIBase(luab::Module& global) {
    global.Class<RefData>("RefData")
        .Constructor([](std::string key, luab::AnyObject comp) {
            return std::make_shared<RefData>(std::move(key), std::move(comp));
        })
        .Property("key", &RefData::key)
        .Property("comp", &RefData::GetComp, &RefData::SetComp);
    using RefList = std::vector<std::shared_ptr<RefData>>;
    global.Class<UIBase, host::Component>("UIBase")
        .Property("RefObjs", &UIBase::RefObjs)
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
                    ui.StartRoutine(ui.BindLuaAsy(name, std::move(param)), "BindLuaAsy");
                })
        .Method("ReleaseLua", &UIBase::ReleaseLua)
        .Method("Create", [](UIBase& ui, int id, const std::string& viewName, const std::string& luaClass,
                             luab::Value param) { ui.Create(id, viewName, luaClass, param); })
        .Method("CreateAsy",
                [](UIBase& ui, int id, const std::string& viewName, const std::string& luaClass,
                   luab::Value param) {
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
}

void BindWindows(luab::Module& global) {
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
    global.Class<WidgetBase, UIBase>("WidgetBase").Method("Reset", &WidgetBase::Reset);
    global.Class<UIMask, host::Component>("UIMask");
}

void BindLayers(luab::State& state, luab::Module& global) {
    using Band = UILayer::Layer;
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
    luab::Module layer(state, "UILayer");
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
    luab::Module constants(state, "GlobalConstant");
    constants.Enum<C::UIShowType>("UIShowType")
        .Value("NONE", C::UIShowType::NONE)
        .Value("MASK", C::UIShowType::MASK);
    constants.Enum<C::UIStyle>("UIStyle")
        .Value("NORMAL", C::UIStyle::NORMAL)
        .Value("HideOther", C::UIStyle::HideOther);
    constants.Enum<C::LifeCycle>("LifeCycle")
        .Value("Normal", C::LifeCycle::Normal)
        .Value("DontDestryOnLoad", C::LifeCycle::DontDestryOnLoad);
}

}  // namespace

void RegisterUIBindings(luab::State& state) {
    luab::Module global(state);
    BindUIBase(global);
    BindWindows(global);
    BindLayers(state, global);
    BindSettings(state);
    RegisterUIHelperBindings(state);
}

}  // namespace FrameWork
