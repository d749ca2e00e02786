/*
 * Exposes the animation helper, the timeline helper and the wrap-content list to Lua. Each binder
 * registers one class on the shared module, and the lambdas adapt script arguments to the C++
 * signatures. The main adaptation is for callbacks: Completion packs a Lua function, its caller
 * and a parameter into one callable, which the helper runs when a play ends. Defaults for trailing
 * arguments let scripts leave out the callback part altogether.
 */
#include "ui/UIAnimationBindings.h"

#include <memory>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorOverrideController.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "platform/uikit/UIRecyclingList.h"
#include "ui/LuaEventCallback.h"
#include "ui/TimelineHelper.h"
#include "ui/UIAnimationHelper.h"
#include "ui/UIDynamicSizeWrapContent.h"

namespace FrameWork {

namespace {

using A = UIAnimationHelper;
using Animator = host::Animator;
using Object = host::SceneObject;
using V = luab::Value;

// luaCallback(luaCaller, luaParam) when a function is given; a caller that
// is no table or object reaches the function as nil.
A::Completion Completion(const V& luaCallback, const V& luaCaller, const V& luaParam) {
    // Nil, a plain value or a reference that is not a function gives an empty completion. The
    // helper tests for that before calling, so a play without a callback is valid.
    if (!luaCallback.IsRef() || !luaCallback.AsRef().IsFunction()) return {};
    // Shared, so that copies of the returned callable use the same callback, and the Lua
    // references last as long as one of those copies does.
    auto callback = std::make_shared<LuaEventCallback>();
    callback->func = luaCallback.AsRef();
    callback->target = luaCaller.IsRef() ? luaCaller.AsRef() : luab::Ref{};
    callback->param = luaParam;
    callback->operation = "PlayAnimation";
    return [callback] { callback->Call(callback->param); };
}

void BindAnimationHelper(luab::Module& global) {
    // Covers the last four arguments: function, caller, parameter and disableEvent. With only a
    // name given, there is no callback and disableEvent is true, so input is blocked during the
    // play.
    const auto trailing = luab::WithDefaults(V{}, V{}, V{}, true);
    global.Class<A, host::Component>("UIAnimationHelper")
        .Property("bPlaying", &A::bPlaying)
        .Property("mAnimName", &A::mAnimName)
        .Property(
            "mAnimator", [](const A& a) { return a.GetAnimator(); },
            [](A& a, std::shared_ptr<Animator> anim) { a.SetAnimator(anim); })
        .Method("SetAnimator", [](A& a, std::shared_ptr<Animator> anim) { a.SetAnimator(anim); })
        .Method("IsPlaying", &A::IsPlaying)
        .Method("GetPlayingAnimName", [](const A& a) { return a.GetPlayingAnimName(); })
        .Method(
            "PlayAnimation",
            [](A& a, const std::string& animName, V fn, V caller, V param, bool disableEvent) {
                // The member form plays the animator the helper already holds; the static forms
                // below take one as their first argument.
                a.PlayAnimation(animName, Completion(fn, caller, param), disableEvent);
            },
            trailing)
        // One set for both static forms: a boolean third argument cannot be
        // a callback, so it is the reverse flag of the direct play (the
        // dispatcher would take any value for the callback form otherwise).
        .StaticMethod(
            "PlayAnimation",
            [](Animator* animator, const std::string& animName, V fn, V caller, V param, bool disableEvent) {
                // Picks the overload with a reverse flag. For example, PlayAnimation(animator,
                // "show", true) plays "show" backwards from its end; caller, param and
                // disableEvent are then ignored, and nothing is called back.
                if (fn.IsBool()) {
                    A::PlayAnimation(animator, animName, fn.AsBool());
                    return;
                }
                A::PlayAnimation(animator, animName, Completion(fn, caller, param), disableEvent);
            },
            trailing)
        .StaticMethod(
            "PlayAnimationStopBefore",
            [](Animator* animator, const std::string& animName, V fn, V caller, V param, bool disableEvent) {
                // Takes the same arguments as the static PlayAnimation, but has no boolean form: a
                // boolean third argument is no function, so it just yields an empty completion.
                A::PlayAnimationStopBefore(animator, animName, Completion(fn, caller, param), disableEvent);
            },
            trailing)
        .StaticMethod(
            "SivrelActiveAnimation",
            [](Animator* animator, const std::string& animName, bool forward, V fn, V caller, V param,
               bool disableEvent) {
                // The direction comes before the callback here, so this method needs its own list
                // of five defaults, with forward as true. The disableEvent value is accepted, but
                // the helper does not use it for this kind of play.
                A::SivrelActiveAnimation(animator, animName, forward, Completion(fn, caller, param),
                                         disableEvent);
            },
            luab::WithDefaults(true, V{}, V{}, V{}, true))
        .StaticMethod("StopAnim", &A::StopAnim)
        .StaticMethod("ReplaceAnimatorStateAnimClip",
                      [](Animator* animator, const std::string& stateName, host::ClipPtr clip, int layerIdx) {
                          // The boolean result tells the script whether a new override was
                          // installed.
                          return A::ReplaceAnimatorStateAnimClip(animator, stateName, clip, layerIdx);
                      })
        .StaticMethod("OverrideAnimatorController",
                      [](Animator* animator, std::shared_ptr<host::AnimatorOverrideController> controller) {
                          A::OverrideAnimatorController(animator, controller);
                      })
        .StaticMethod("SetOverrideControllerClip",
                      [](host::AnimatorOverrideController* controller, const std::string& name,
                         host::ClipPtr clip) { A::SetOverrideControllerClip(controller, name, clip); })
        .StaticMethod("SmoothSetAnimatorLayerWeight", &A::SmoothSetAnimatorLayerWeight)
        .StaticMethod("IsCurStateNameSame", &A::IsCurStateNameSame);
}

// AddLuaCallbackOnStop and RemoveLuaCallbackOnStop must be given the same Lua function, since the
// function is the key under which the handler is stored.
void BindTimelineHelper(luab::Module& global) {
    using T = TimelineHelper;
    global.Class<T>("TimelineHelper")
        .Constructor()
        .StaticMethod("Play", &T::Play)
        .StaticMethod("Stop", &T::Stop)
        .StaticMethod("SetBind", [](Object* timelineObj, const std::string& key,
                                    std::shared_ptr<Object> obj) { T::SetBind(timelineObj, key, obj); })
        .StaticMethod("GetTimelineTime", &T::GetTimelineTime)
        .StaticMethod("AddLuaCallbackOnStop", &T::AddLuaCallbackOnStop)
        .StaticMethod("RemoveLuaCallbackOnStop", &T::RemoveLuaCallbackOnStop);
}

void BindWrapContent(luab::Module& global) {
    using W = UIDynamicSizeWrapContent;
    // SortBasedOnScrollMovement and WrapContent go through lambdas that take only the list, so
    // scripts call them without arguments.
    global.Class<W, uikit::UIRecyclingList>("UIDynamicSizeWrapContent")
        .Property("m_CurStartIndex", &W::m_CurStartIndex)
        .Property("m_CurEndIndex", &W::m_CurEndIndex)
        .Property("m_CurStartItemIndex", &W::m_CurStartItemIndex)
        .Property("m_CurEndItemIndex", &W::m_CurEndItemIndex)
        .Property("m_MaxItemCount", &W::m_MaxItemCount)
        .Method("Init", &W::Init)
        .Method("InitWithScrollToTarget", &W::InitWithScrollToTarget)
        .Method("SortBasedOnScrollMovement", [](W& w) { w.SortBasedOnScrollMovement(); })
        .Method("SortWithoutResetChildren", &W::SortWithoutResetChildren)
        .Method("WrapContent", [](W& w) { w.WrapContent(); });
}

}  // namespace

// Has to run on a state before its scripts use any of the three class names.
void RegisterUIAnimationBindings(luab::State& state) {
    luab::Module global(state);
    BindAnimationHelper(global);
    BindTimelineHelper(global);
    BindWrapContent(global);
}

}  // namespace FrameWork
