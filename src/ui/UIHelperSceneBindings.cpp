/*
 * Exposes UIHelper's screen, maths, input, animation, drag, guide, preference and flag members to
 * Lua scripts. One entry function passes a single class binder through a helper per group, and
 * each helper chains its registrations onto it. Members whose parameters convert directly are
 * bound by address, while lambdas adapt the rest, such as optional callbacks, 64-bit numbers and
 * colours. Unsigned 64-bit arguments have their own wrapper type, whose stack conversion must be
 * declared before the first binding that uses it.
 */
#include <lua.hpp>

#include "platform/graphics/Camera.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/host/Transform.h"
#include "platform/lua/Color.h"
#include "platform/lua/Module.h"
#include "platform/lua/Overloads.h"
#include "platform/lua/Stack.h"
#include "platform/lua/StackDelegate.h"
#include "platform/physics/Collider.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIWidget.h"
#include "ui/UIHelper.h"
#include "ui/UIHelperBindings.h"

namespace FrameWork {
namespace {
// An unsigned 64-bit argument: a number, a LuaJIT 64-bit cdata or decimal
// text. Anything else is an error that quotes the text it was given.
struct Unsigned64 {
    uint64_t value = 0;
};
}  // namespace
}  // namespace FrameWork

namespace luab {
// The wrapper is a type of its own so that decimal text is accepted only by bindings that ask for
// it; plain uint64_t parameters keep their own conversion.
template <>
struct Stack<FrameWork::Unsigned64> {
    static int Match(lua_State* L, int index) {
        // Any string matches here, whether or not it holds digits. Check decides that later and
        // can then quote the text in its error.
        return lua_type(L, index) == LUA_TSTRING ? 1 : Stack<uint64_t>::Match(L, index);
    }
    static FrameWork::Unsigned64 Check(lua_State* L, int index) {
        int64_t value = 0;
        bool isUnsigned = false;
        // A value above the signed range shows up as a negative int64_t with `isUnsigned` set, and
        // the cast restores it: -1 with the flag becomes 18446744073709551615. Without the flag,
        // -1 is a real negative number and is refused.
        if (detail::ReadInteger64(L, index, value, isUnsigned) && (isUnsigned || value >= 0))
            return {static_cast<uint64_t>(value)};
        // Tested for a string first because lua_tostring returns null for values such as tables,
        // which cannot be put into the message.
        if (lua_type(L, index) == LUA_TSTRING)
            throw ArgError(index,
                           "'" + std::string(lua_tostring(L, index)) + "' is not an unsigned 64-bit number");
        // No return follows, so the function relies on this call to throw.
        ThrowExpected(L, index, "unsigned 64-bit number");
    }
};
}  // namespace luab

namespace FrameWork {

namespace {

using H = UIHelper;
using Object = host::SceneObject;

// The script function given, or none for nil and other values.
luab::Ref Optional(const luab::Value& value) {
    // Tests for a reference and not for a function, so the `luaCaller` arguments can pass through
    // it as well as the callbacks.
    return value.IsRef() ? value.AsRef() : luab::Ref{};
}

// The quoted names are what scripts call. A C++ member can be renamed freely as long as its string
// stays the same.
void BindScreen(luab::StaticClassBinder& helper) {
    helper.StaticMethod("SetOriginalScreenWidthAndHeight", &H::SetOriginalScreenWidthAndHeight)
        .StaticMethod("GetOriginalScreenWidth", &H::GetOriginalScreenWidth)
        .StaticMethod("GetOriginalScreenHeight", &H::GetOriginalScreenHeight)
        .StaticMethod("SetOriginalScreenResolution", &H::SetOriginalScreenResolution)
        .StaticMethod("GetMainCamera", &H::GetMainCamera)
        .StaticMethod("GetUICamera", &H::GetUICamera)
        .StaticMethod("SetRenderTexture", &H::SetRenderTexture)
        .StaticMethod("GetCameraRenderTexture", &H::GetCameraRenderTexture)
        .StaticMethod("SetCameraDepthOnly", &H::SetCameraDepthOnly)
        .StaticMethod("CameraFitScreen", &H::CameraFitScreen)
        .StaticMethod("CameraResetRect", &H::CameraResetRect)
        .StaticMethod("AddFitScreen", &H::AddFitScreen)
        .StaticMethod("RemoveFitScreen", &H::RemoveFitScreen)
        .StaticMethod("SettingVirtualCamera", &H::SettingVirtualCamera)
        .StaticMethod("EnableCameraBrain", &H::EnableCameraBrain)
        .StaticMethod("GetBlur", [](int id, luab::Value src, float darkness, luab::Value CallFun) {
            // `src` and `CallFun` stay unconverted script values, because GetBlur only forwards
            // them to the window manager's Lua function.
            H::GetBlur(id, src, darkness, CallFun);
        });
}

// Binding by address makes the whole C++ parameter list the script signature. WorldToUIPoint's two
// unused trailing floats are therefore part of it, and removing them would change what scripts are
// expected to pass.
void BindMaths(luab::StaticClassBinder& helper) {
    helper.StaticMethod("ScreenToUIPosition", &H::ScreenToUIPosition)
        .StaticMethod("UIToScreenPosition", &H::UIToScreenPosition)
        .StaticMethod("WorldToUIPoint", &H::WorldToUIPoint)
        .StaticMethod("UIToWorldPosition", &H::UIToWorldPosition)
        .StaticMethod("ConvertWorldToLocal", &H::ConvertWorldToLocal)
        .StaticMethod("GetVectorAngle", &H::GetVectorAngle)
        .StaticMethod("GetTriangleArea", &H::GetTriangleArea)
        .StaticMethod("GetTrianglePointRate", &H::GetTrianglePointRate)
        .StaticMethod("RGBToHSV", &H::RGBToHSV)
        .StaticMethod("ParseColor",
                      [](const std::string& colorStr) {
                          // Repacked because scripts should receive a colour value here and not a
                          // four-component vector.
                          const glm::vec4 c = H::ParseColor(colorStr);
                          return luab::Color{c.r, c.g, c.b, c.a};
                      })
        .StaticMethod("GetResultByBit",
                      [](Unsigned64 number, int byteNum) { return H::GetResultByBit(number.value, byteNum); })
        .StaticMethod("SetResultByBit", [](Unsigned64 number, int byteNum) {
            // The result is decimal text, which keeps all 64 bits where a Lua double is exact only
            // up to 2^53. Unsigned64 accepts such text, so scripts can feed it back: 5 with bit 1
            // set gives "7", and "7" is a valid argument for GetResultByBit.
            return H::SetResultByBit(number.value, byteNum);
        });
}

// AddDragHandler and BindEventDelegate adapt their script function in a lambda, while
// SetHyperlinkCallback takes a std::function and leaves that conversion to the binder.
void BindInput(luab::StaticClassBinder& helper) {
    helper.StaticMethod("GetMousePosition", &H::GetMousePosition)
        .StaticMethod("GetMousePositionX", &H::GetMousePositionX)
        .StaticMethod("GetTouchPosition", &H::GetTouchPosition)
        .StaticMethod("CheckTwoFinger", &H::CheckTwoFinger)
        .StaticMethod("GetAxis", &H::GetAxis)
        .StaticMethod("UICameraInteract", &H::UICameraInteract)
        // Scripts pass the pointer position or nothing; it is not used.
        .StaticMethod("InputPosIntersectTest", [](luab::Value) { return H::InputPosIntersectTest({}); })
        .StaticMethod("InputPosIntersectCollider", &H::InputPosIntersectCollider)
        .StaticMethod("MousePositionCollideUI", &H::MousePositionCollideUI)
        .StaticMethod("UIToWorldClickEvent", &H::UIToWorldClickEvent)
        .StaticMethod("UIToWorldClickEventWithLayer", &H::UIToWorldClickEventWithLayer)
        .StaticMethod("GetHitPointTextureCoord", &H::GetHitPointTextureCoord)
        .StaticMethod("GetMeshUVPosition", &H::GetMeshUVPosition)
        .StaticMethod("EnableGameobjectCollider", &H::EnableGameobjectCollider)
        .StaticMethod("AddDragHandler",
                      [](Object* go, luab::Ref onDrag) {
                          // Without a function there is nothing to wrap, so the call ends before a
                          // delegate is built.
                          if (!onDrag.IsFunction()) return;
                          // The script function goes in twice: wrapped as the C++ handler, and
                          // bare as the key stored with it.
                          H::AddDragHandler(
                              go,
                              [call = luab::LuaDelegate<void(host::ObjectPtr, glm::vec2)>(onDrag)](
                                  Object* dragged, glm::vec2 delta) {
                                  // The event supplies a raw pointer but the script delegate takes
                                  // a shared one, so the object is shared for the call. A null
                                  // object is passed on as null.
                                  call(dragged ? dragged->shared_from_this() : nullptr, delta);
                              },
                              onDrag);
                      })
        .StaticMethod("BindEventDelegate",
                      [](std::shared_ptr<uikit::UIEventDelegateList> delegates, luab::Value callback) {
                          // The by-value shared pointer keeps the list alive during the call. A
                          // callback that is no reference becomes an empty one, which
                          // BindEventDelegate turns away.
                          H::BindEventDelegate(delegates.get(), Optional(callback));
                      })
        .StaticMethod("SetHyperlinkCallback", &H::SetHyperlinkCallback);
}

// Entries with script callbacks take them as raw values and run them through Optional, so a script
// can pass nil for the callback or its caller.
void BindAnimation(luab::StaticClassBinder& helper) {
    helper.StaticMethod("PlayTween", &H::PlayTween)
        .StaticMethod("PlaySkeletalAnimation",
                      [](Object* go, const std::string& animName, bool animLoop, luab::Value luafun) {
                          H::PlaySkeletalAnimation(go, animName, animLoop, Optional(luafun));
                      })
        .StaticMethod("ChgTweenRotAnimState", &H::ChgTweenRotAnimState)
        .StaticMethod("ChgCustomRotAnimState", &H::ChgCustomRotAnimState)
        .StaticMethod("SyncTweenRotAnim", &H::SyncTweenRotAnim)
        .StaticMethod("SyncCustomTweenRotAnim", &H::SyncCustomTweenRotAnim)
        .StaticMethod("ResetTweenRotAnim", &H::ResetTweenRotAnim)
        .StaticMethod("ResetCustomTweenRotAnim", &H::ResetCustomTweenRotAnim)
        .StaticMethod("PlayCustomFadeAndScalAnim",
                      [](Object* refPanel, Object* refGo, Object* go, bool enlager, luab::Value luaCallback,
                         luab::Value luaCaller) {
                          // Alone among the lambdas in this group, this one returns its result to
                          // the script.
                          return H::PlayCustomFadeAndScalAnim(refPanel, refGo, go, enlager,
                                                              Optional(luaCallback), Optional(luaCaller));
                      })
        .StaticMethod("PlaySliderAnim",
                      [](Object* tarGo, float startValue, float endValue, luab::Value luaCallback,
                         luab::Value luaCaller) {
                          H::PlaySliderAnim(tarGo, startValue, endValue, Optional(luaCallback),
                                            Optional(luaCaller));
                      })
        .StaticMethod("PlayFlyToTargetAnim",
                      [](Object* refGo, glm::vec3 refPos, Object* tarGo, bool endShow, bool endReturn,
                         luab::Value luaCallback, luab::Value luaCaller) {
                          H::PlayFlyToTargetAnim(refGo, refPos, tarGo, endShow, endReturn,
                                                 Optional(luaCallback), Optional(luaCaller));
                      });
}

void BindDragAndGuide(luab::StaticClassBinder& helper) {
    helper
        .StaticMethod("SetDragDropItem",
                      [](Object* go, host::ObjectPtr ins, luab::Value ClickCallback, luab::Value luaCaller) {
                          // `ins` is a shared pointer held by the lambda, so the object stays
                          // allocated at least until this call returns.
                          H::SetDragDropItem(go, ins, Optional(ClickCallback), Optional(luaCaller));
                      })
        .StaticMethod("DestroyDragDropItem", &H::DestroyDragDropItem)
        .StaticMethod("SetGuideTargetInfo", &H::SetGuideTargetInfo)
        .StaticMethod("SetGuideTargetMode", &H::SetGuideTargetMode)
        .StaticMethod("SetGuideMaterialInfo", &H::SetGuideMaterialInfo)
        .StaticMethod("RefreshCollideInfos", &H::RefreshCollideInfos);
}

// The flags differ in how they are bound. GlobalUIGo is a weak reference: storing an object there
// does not keep it alive, and reading gives null once it is gone. DressUpItemID and
// mIsUpdateDressMaskData are bound by address, so scripts and C++ share the same storage.
// ReleaseMode has only a getter, so scripts have no setter for it.
void BindPrefsAndFlags(luab::StaticClassBinder& helper) {
    helper.StaticMethod("PlayerPrefsGetString", &H::PlayerPrefsGetString)
        .StaticMethod("PlayerPrefsSetString", &H::PlayerPrefsSetString)
        .StaticMethod("PlayerPrefsGetInt", &H::PlayerPrefsGetInt)
        .StaticMethod("PlayerPrefsSetInt", &H::PlayerPrefsSetInt)
        .StaticMethod("PlayerPrefsDeleteKey", &H::PlayerPrefsDeleteKey)
        .StaticMethod("PlayerPrefsSave", &H::PlayerPrefsSave)
        .StaticMethod("ClickDressUpItem", &H::ClickDressUpItem)
        .StaticMethod("GetUpdateDressMaskState", &H::GetUpdateDressMaskState)
        .StaticMethod("SetUpdateDressMaskData", &H::SetUpdateDressMaskData)
        .StaticMethod("IsMac", &H::IsMac)
        .StaticMethod("CheckEditorState", &H::CheckEditorState)
        .StaticMethod("ShowReporter", &H::ShowReporter)
        // The bounding and the target position are accepted and left unused.
        .StaticMethod("SaveSetPositon", [](luab::Value, luab::Value) { H::SaveSetPositon(); })
        .StaticProperty(
            "GlobalUIGo", [] { return H::HasGlobalUIGo() ? H::GlobalUIGo.lock() : nullptr; },
            [](host::ObjectPtr go) { H::GlobalUIGo = go; })
        .StaticVariable("DressUpItemID", &H::DressUpItemID)
        .StaticVariable("mIsUpdateDressMaskData", &H::mIsUpdateDressMaskData)
        .StaticProperty("ReleaseMode", [] { return H::ReleaseMode; });
}

}  // namespace

// No name occurs in two groups, so the order of these calls does not matter. A new group must be
// called here to reach the scripts.
void BindUIHelperScene(luab::StaticClassBinder& helper) {
    BindScreen(helper);
    BindMaths(helper);
    BindInput(helper);
    BindAnimation(helper);
    BindDragAndGuide(helper);
    BindPrefsAndFlags(helper);
}

}  // namespace FrameWork
