/*
 * Publishes the C++ UI toolbox to Lua as one static script class named UIHelper. The registration
 * function creates a single class binder and passes it by reference through four local groups and
 * then the scene half, so they all add to the same class. Most entries give the binder the address
 * of a toolbox function directly. Lambdas stand in where a script argument must be converted, an
 * overload must be chosen or an argument is dropped. Script callbacks are turned into an empty
 * reference or an empty function when none is given, and the toolbox is handed that.
 */
#include "ui/UIHelperBindings.h"

#include "platform/host/Transform.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/lua/StackDelegate.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIRect.h"
#include "platform/uikit/UIScrollBar.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UIWidget.h"
#include "script/ResLoader.h"
#include "ui/UIHelper.h"
#include "widgets/UILocalizeMultiKey.h"

namespace FrameWork {

namespace {

using H = UIHelper;
using Transform = host::Transform;
using Object = host::SceneObject;

// A script function where one may be given; anything else is none.
luab::Ref FunctionOf(const luab::Value& value) {
    // The test is IsRef and not IsFunction, so a reference coming out of here is not yet proven
    // callable; whoever receives it should check before calling.
    return value.IsRef() ? value.AsRef() : luab::Ref{};
}

// A script's centring callback, which gets the centred object (or nil).
std::function<void(Object*)> Centring(const luab::Ref& callback) {
    // An empty std::function marks the absence of a callback. BindOnCenterCallback and
    // BindOnFinishedCallback test for it and add no handler; calling it would throw
    // std::bad_function_call.
    if (!callback.IsFunction()) return {};
    // The delegate is built once and captured by value, so it lives as long as the handler that
    // holds it. The toolbox reports a raw pointer while the delegate takes a shared handle, hence
    // shared_from_this, which needs an object already owned by a shared_ptr.
    return [call = luab::LuaDelegate<void(host::ObjectPtr)>(callback)](Object* go) {
        call(go ? go->shared_from_this() : nullptr);
    };
}

// The quoted names are what scripts look up, so spellings such as converStringToFormatFrom and
// translateing have to stay as they are unless the scripts change with them. The last two entries
// are variables bound by address, so they refer to the toolbox's own statics and not to a copy
// made at registration.
void BindText(luab::StaticClassBinder& helper) {
    // GetDict goes through a lambda whose deduced return type drops any reference, so it hands
    // back a value, whereas the dict variable is bound in place.
    helper.StaticMethod("GetLocalizeValue", &H::GetLocalizeValue)
        .StaticMethod("SetLocalizeKey", &H::SetLocalizeKey)
        .StaticMethod("SetLocalizeEnable", &H::SetLocalizeEnable)
        .StaticMethod(
            "SetMultiLocalizeKeys",
            [](host::Component* mKeyComp, std::vector<std::string> keyArr, const std::string& separator) {
                // Scripts pass the component by its base type. The cast gives null for a null
                // pointer or for a component of another kind, and that null is passed on to
                // SetMultiLocalizeKeys.
                H::SetMultiLocalizeKeys(dynamic_cast<Lumara::UILocalizeMultiKey*>(mKeyComp), keyArr,
                                        separator);
            })
        .StaticMethod("SetLocalizeKeyUsingEllipsis", &H::SetLocalizeKeyUsingEllipsis)
        .StaticMethod("SetEllipsisText", &H::SetEllipsisText)
        .StaticMethod("SetAreaTxtClamp", &H::SetAreaTxtClamp)
        .StaticMethod("UITextForceTextWrap", &H::UITextForceTextWrap)
        .StaticMethod("SelectLanguage", &H::SelectLanguage)
        .StaticMethod("SetLanguage", &H::SetLanguage)
        .StaticMethod("GetLocalLanguage", &H::GetLocalLanguage)
        .StaticMethod("SelectStyle", &H::SelectStyle)
        .StaticMethod("Translate",
                      [](const std::string& text, const std::string& targetLanguage, luab::Value callback,
                         std::shared_ptr<uikit::UILabel> textlabel) {
                          // The callback arrives as a plain Value, so a script may give something
                          // that is not a function; FunctionOf turns any value that is not a
                          // reference into an empty Ref.
                          H::Translate(text, targetLanguage, FunctionOf(callback), textlabel);
                      })
        .StaticMethod("TranslateEx",
                      [](const std::string& text, const std::string& targetLanguage, luab::Value callback) {
                          // Converts its callback as Translate does, but takes no label.
                          H::TranslateEx(text, targetLanguage, FunctionOf(callback));
                      })
        .StaticMethod("ReplaceBroadcastString", &H::ReplaceBroadcastString)
        .StaticMethod("converStringToFormatFrom", &H::converStringToFormatFrom)
        .StaticMethod("GetDict", [] { return H::GetDict(); })
        .StaticVariable("translateing", &H::translateing)
        .StaticVariable("dict", &H::dict);
}

// DarkenButton is registered twice under one name. The bare address of an overloaded function is
// ambiguous, so each lambda picks one overload by its parameters: a button with a colour, or an
// object alone. Scripts reach both only if the binder keeps the two side by side.
void BindWidgetState(luab::StaticClassBinder& helper) {
    helper.StaticMethod("SetSpriteName", &H::SetSpriteName)
        .StaticMethod("SetHiLightSpriteName", &H::SetHiLightSpriteName)
        .StaticMethod("SetUITexture", &H::SetUITexture)
        .StaticMethod("HighLightButton", &H::HighLightButton)
        .StaticMethod("DarkenButton",
                      [](uikit::UIButton* btn, const glm::vec4& color) { H::DarkenButton(btn, color); })
        .StaticMethod("DarkenButton", [](Object* btnGO) { H::DarkenButton(btnGO); })
        .StaticMethod("SetSpriteColorSelected", &H::SetSpriteColorSelected)
        .StaticMethod("SetSpriteColorNormal", &H::SetSpriteColorNormal)
        .StaticMethod("SetButtonStateDisabled", &H::SetButtonStateDisabled)
        .StaticMethod("SetButtonDisabled", &H::SetButtonDisabled)
        .StaticMethod("SetButtonNormal", &H::SetButtonNormal)
        .StaticMethod("SetBoxColliderEnabel", &H::SetBoxColliderEnabel)
        .StaticMethod("SetUITextureGray", &H::SetUITextureGray)
        .StaticMethod("SetSpriteFlip", &H::SetSpriteFlip)
        .StaticMethod("SetUITextureUV", &H::SetUITextureUV)
        .StaticMethod("ResizeSprite", &H::ResizeSprite)
        .StaticMethod("SetInputType", &H::SetInputType)
        .StaticMethod("SetStarNum", &H::SetStarNum)
        .StaticMethod("SetLayer", &H::SetLayer)
        .StaticMethod("DisableResponse", &H::DisableResponse)
        .StaticMethod("EnableResponse", &H::EnableResponse)
        .StaticMethod("SetAnchorPoint", &H::SetAnchorPoint);
}

// The two centring entries need lambdas because the toolbox takes a std::function there, while a
// script gives a Lua reference. Centring converts it, and a reference that is not a function ends
// up adding no handler.
void BindLayout(luab::StaticClassBinder& helper) {
    helper.StaticMethod("SetUITranScale", &H::SetUITranScale)
        .StaticMethod("SetUISiblingIndex", &H::SetUISiblingIndex)
        .StaticMethod("Reposition", &H::Reposition)
        .StaticMethod("RefreshEnvelopContent", &H::RefreshEnvelopContent)
        .StaticMethod("UpdateEnvelop", &H::UpdateEnvelop)
        .StaticMethod("AdjustWidgetToTargetBound", &H::AdjustWidgetToTargetBound)
        .StaticMethod("AdjustWidgetToTargetBoundHeight", &H::AdjustWidgetToTargetBoundHeight)
        .StaticMethod("SetWidPosToTargetY", &H::SetWidPosToTargetY)
        .StaticMethod("PutLabelMiddle", &H::PutLabelMiddle)
        .StaticMethod("GetAnchorOffset", &H::GetAnchorOffset)
        .StaticMethod("CenterOn", &H::CenterOn)
        .StaticMethod("CenterOnChild", &H::CenterOnChild)
        .StaticMethod("CenterOnScrollView", &H::CenterOnScrollView)
        .StaticMethod("ResetSpringPanel", &H::ResetSpringPanel)
        .StaticMethod("SetUIScrollViewRect", &H::SetUIScrollViewRect)
        .StaticMethod("IsWidgetAllInScrollView", &H::IsWidgetAllInScrollView)
        .StaticMethod("BindOnCenterCallback",
                      [](Object* go, luab::Ref callback) { H::BindOnCenterCallback(go, Centring(callback)); })
        .StaticMethod(
            "BindOnFinishedCallback",
            [](Object* go, luab::Ref callback) { H::BindOnFinishedCallback(go, Centring(callback)); })
        .StaticMethod("PlayScorllViewAnim",
                      // The callback and its caller are accepted and left unused.
                      [](uikit::UIScrollBar* scrollView, float percent, luab::Value, luab::Value) {
                          // The signature keeps four parameters so that script calls passing a
                          // callback and caller still match.
                          H::PlayScorllViewAnim(scrollView, percent);
                      });
}

// Defaults for ShowHideCircleView are spelled out here because a function's address carries no
// default arguments in C++. A script that leaves them off gets true, an empty callback and 15.
void BindNamesAndCircle(luab::StaticClassBinder& helper) {
    helper.StaticMethod("GetPivot", &H::GetPivot)
        .StaticMethod("GetArrangement", &H::GetArrangement)
        .StaticMethod("GetMovement", &H::GetMovement)
        .StaticMethod("GetAspectRatioSource", &H::GetAspectRatioSource)
        .StaticMethod("ShowHideCircleView", &H::ShowHideCircleView,
                      luab::WithDefaults(true, std::function<void()>{}, 15.0f))
        .StaticMethod("ForceHideCircleView", &H::ForceHideCircleView);
}

}  // namespace

void RegisterUIHelperBindings(luab::State& state) {
    // A single binder serves all the groups below. It is a local lent by reference, so a group
    // must finish with it before returning and must not keep it. Since they share one class, a new
    // name has to be checked against the other groups too.
    auto helper = luab::Module(state).StaticClass("UIHelper");
    BindText(helper);
    BindWidgetState(helper);
    BindLayout(helper);
    BindNamesAndCircle(helper);
    BindUIHelperScene(helper);
}

}  // namespace FrameWork
