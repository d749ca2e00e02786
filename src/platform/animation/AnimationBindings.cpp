/*
 * Registers the animation, timeline, skeletal, camera and particle types with Lua, so scripts can
 * use them through the "host" module. RegisterAnimationBindings makes one module object and hands
 * it to a bind function per group, each of which chains constructors, properties and methods onto
 * its classes. Lambdas stand in where a member does not fit as it is: to pick an overload, to turn
 * an enum into an int and back, or to drop a callback argument scripts do not get. Lists of plain
 * structs reach scripts as freshly made copies, while settings on components are written to the
 * live object.
 */
#include "platform/animation/AnimationBindings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Animator.h"
#include "platform/animation/CameraBrain.h"
#include "platform/animation/LegacyAnimation.h"
#include "platform/animation/ParticleRenderer.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/animation/SkeletalAnimation.h"
#include "platform/animation/TimelinePlayer.h"
#include "platform/animation/VirtualCamera.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"

namespace host {

namespace {

using luab::WithDefaults;

// Binds the value types first and then the clip and the legacy component that hands clips out.
// Enums cross as plain ints here and in the other bind functions, so scripts see numbers and the
// setters have to guard the range.
void BindCurvesAndClips(luab::Module& module) {
    using C = AnimationCurve;
    // The two defaults stand for the tangents, so a script may give time and value alone:
    // Keyframe(1, 2) has inTangent and outTangent 0.
    module.Class<Keyframe>("Keyframe")
        .Constructor(
            [](float time, float value, float in, float out) {
                return std::make_shared<Keyframe>(Keyframe{time, value, in, out});
            },
            WithDefaults(0.0f, 0.0f))
        .Property("time", &Keyframe::time)
        .Property("value", &Keyframe::value)
        .Property("inTangent", &Keyframe::inTangent)
        .Property("outTangent", &Keyframe::outTangent);
    // Linear and EaseInOut put their result on the heap, so that a script owns its curve through a
    // shared pointer. The wrap mode setters clamp before the cast: 7 is stored as 2 and -1 as 0,
    // which keeps the enum within 0 to 2 whatever number a script writes.
    module.Class<AnimationCurve>("AnimationCurve")
        .Constructor([] { return std::make_shared<C>(); })
        .StaticMethod("Linear", [](float t0, float v0, float t1,
                                   float v1) { return std::make_shared<C>(C::Linear(t0, v0, t1, v1)); })
        .StaticMethod("EaseInOut", [](float t0, float v0, float t1,
                                      float v1) { return std::make_shared<C>(C::EaseInOut(t0, v0, t1, v1)); })
        .Method("Evaluate", &C::Evaluate)
        .Method("AddKey", [](C& c, float time, float value) { return c.AddKey(time, value); })
        .Method("RemoveKey", &C::RemoveKey)
        .Property("length", [](const C& c) { return c.KeyCount(); })
        .Property("keys",
                  [](const C& c) {
                      // Each read builds a new list of copied keys. Changing a Keyframe taken from
                      // it leaves the curve as it was; a script changes the curve through AddKey
                      // and RemoveKey.
                      std::vector<std::shared_ptr<Keyframe>> keys;
                      for (auto& k : c.Keys()) keys.push_back(std::make_shared<Keyframe>(k));
                      return keys;
                  })
        .Property(
            "preWrapMode", [](const C& c) { return static_cast<int>(c.preWrapMode); },
            [](C& c, int mode) { c.preWrapMode = static_cast<WrapMode>(std::clamp(mode, 0, 2)); })
        .Property(
            "postWrapMode", [](const C& c) { return static_cast<int>(c.postWrapMode); },
            [](C& c, int mode) { c.postWrapMode = static_cast<WrapMode>(std::clamp(mode, 0, 2)); });

    // Bound without a constructor, so this class entry gives scripts fields to use on an event
    // they are handed, but no way to make one.
    module.Class<AnimationEvent>("AnimationEvent")
        .Property("time", &AnimationEvent::time)
        .Property("functionName", &AnimationEvent::functionName)
        .Property("stringParameter", &AnimationEvent::stringParameter)
        .Property("intParameter", &AnimationEvent::intParameter)
        .Property("floatParameter", &AnimationEvent::floatParameter);
    // The clip's properties have a getter and no setter, so a script can ask about a clip but not
    // rename it or change its looping here.
    module.Class<AnimationClip>("AnimationClip")
        .Property("name", [](const AnimationClip& c) { return c.Name(); })
        .Property("length", [](const AnimationClip& c) { return c.Length(); })
        .Property("isLooping", [](const AnimationClip& c) { return c.IsLooping(); });
    // Scripts know this type as "Animation", not by its C++ name. The second template argument
    // names Component as its base, as for the other components below.
    module.Class<LegacyAnimation, Component>("Animation")
        .Method("GetClip", &LegacyAnimation::GetClip)
        .Method("GetClipCount", &LegacyAnimation::GetClipCount);
}

// Binds the controllers and the small info structs before the Animator whose methods return them.
// The info structs are bound with getters alone, since they describe a moment and are not a way to
// steer the animator.
void BindAnimator(luab::Module& module) {
    module.Class<AnimatorController>("AnimatorController")
        .Property("name", [](const AnimatorController& c) { return c.Name(); })
        .Property("animationClips", [](const AnimatorController& c) { return c.Clips(); });
    using O = AnimatorOverrideController;
    // Called without an argument, the constructor gets a null base controller; a script can supply
    // one later by writing runtimeAnimatorController, which goes through SetBase.
    module.Class<AnimatorOverrideController>("AnimatorOverrideController")
        .Constructor(
            [](std::shared_ptr<AnimatorController> base) { return std::make_shared<O>(std::move(base)); },
            WithDefaults(std::shared_ptr<AnimatorController>()))
        .Property(
            "runtimeAnimatorController", [](const O& o) { return o.Base(); },
            [](O& o, std::shared_ptr<AnimatorController> base) { o.SetBase(std::move(base)); })
        .Property("animationClips", [](const O& o) { return o.Clips(); })
        .Method("Get", &O::Get)
        .Method("Set", &O::Set);

    using I = AnimatorStateInfo;
    module.Class<AnimatorStateInfo>("AnimatorStateInfo")
        .Method("IsName", &I::IsName)
        .Property("normalizedTime", [](const I& i) { return i.normalizedTime; })
        .Property("length", [](const I& i) { return i.length; })
        .Property("speed", [](const I& i) { return i.speed; })
        .Property("loop", [](const I& i) { return i.loop; })
        .Property("shortNameHash", [](const I& i) { return i.shortNameHash; })
        .Property("fullPathHash", [](const I& i) { return i.fullPathHash; });
    module.Class<AnimatorClipInfo>("AnimatorClipInfo")
        .Property("clip", [](const AnimatorClipInfo& c) { return c.clip; })
        .Property("weight", [](const AnimatorClipInfo& c) { return c.weight; });
    using P = AnimatorControllerParameter;
    module.Class<AnimatorControllerParameter>("AnimatorControllerParameter")
        .Property("name", [](const P& p) { return p.name; })
        .Property("nameHash", [](const P& p) { return p.nameHash; })
        .Property("type", [](const P& p) { return static_cast<int>(p.type); });

    using A = Animator;
    // Play and the parameter setters are registered twice under one name, once for a string and
    // once for an int hash, and the lambda's parameter types pick the matching C++ overload.
    // Play's defaults fill layer with -1 and the time with KeepTime, so a script can pass the
    // state alone. An added setter needs both forms to match the rest; the getters have a single
    // registration each.
    module.Class<Animator, Component>("Animator")
        .StaticMethod("StringToHash", &A::StringToHash)
        .Property("speed", &A::speed)
        .Property(
            "runtimeAnimatorController", [](const A& a) { return a.Controller(); },
            [](A& a, std::shared_ptr<AnimatorController> c) { a.SetController(std::move(c)); })
        .Property(
            "overrideController", [](const A& a) { return a.OverrideController(); },
            [](A& a, std::shared_ptr<O> c) { a.SetOverrideController(std::move(c)); })
        .Method(
            "Play", [](A& a, const std::string& s, int layer, float t) { return a.Play(s, layer, t); },
            WithDefaults(-1, A::KeepTime))
        .Method(
            "Play", [](A& a, int hash, int layer, float t) { return a.Play(hash, layer, t); },
            WithDefaults(-1, A::KeepTime))
        .Method("Update", &A::Update)
        .Method("SetTrigger", [](A& a, const std::string& n) { a.SetTrigger(n); })
        .Method("SetTrigger", [](A& a, int h) { a.SetTrigger(h); })
        .Method("ResetTrigger", [](A& a, const std::string& n) { a.ResetTrigger(n); })
        .Method("ResetTrigger", [](A& a, int h) { a.ResetTrigger(h); })
        .Method("SetBool", [](A& a, const std::string& n, bool v) { a.SetBool(n, v); })
        .Method("SetBool", [](A& a, int h, bool v) { a.SetBool(h, v); })
        .Method("SetInteger", [](A& a, const std::string& n, int v) { a.SetInteger(n, v); })
        .Method("SetInteger", [](A& a, int h, int v) { a.SetInteger(h, v); })
        .Method("SetFloat", [](A& a, const std::string& n, float v) { a.SetFloat(n, v); })
        .Method("SetFloat", [](A& a, int h, float v) { a.SetFloat(h, v); })
        .Method("GetBool", &A::GetBool)
        .Method("GetInteger", &A::GetInteger)
        .Method("GetFloat", &A::GetFloat)
        .Property("parameters",
                  [](const A& a) {
                      // Parameters are copied one by one into shared objects, so a script may keep
                      // the list without holding on to the animator's own storage.
                      std::vector<std::shared_ptr<P>> out;
                      for (auto& p : a.Parameters()) out.push_back(std::make_shared<P>(p));
                      return out;
                  })
        .Property("parameterCount", &A::ParameterCount)
        .Property("layerCount", &A::LayerCount)
        .Method("GetLayerName", &A::GetLayerName)
        .Method("GetLayerIndex", &A::GetLayerIndex)
        .Method("GetLayerWeight", &A::GetLayerWeight)
        .Method("SetLayerWeight", &A::SetLayerWeight)
        .Method(
            "GetCurrentAnimatorStateInfo",
            [](const A& a, int layer) { return std::make_shared<I>(a.GetCurrentAnimatorStateInfo(layer)); })
        .Method("GetCurrentAnimatorClipInfo",
                [](const A& a, int layer) {
                    // Clip infos are copied as they stand at the call. A weight read from a kept
                    // list does not follow a later blend; the script has to ask again.
                    std::vector<std::shared_ptr<AnimatorClipInfo>> out;
                    for (auto& c : a.GetCurrentAnimatorClipInfo(layer))
                        out.push_back(std::make_shared<AnimatorClipInfo>(c));
                    return out;
                })
        .Property("animationClips", &A::AnimationClips);
}

// Binds the clip and asset descriptions as getters, then the player that scripts drive. The
// player's time goes through Time and SetTime, while initialTime is bound straight to the field.
void BindTimeline(luab::Module& module) {
    module.Class<TimelineClip>("TimelineClip")
        .Property("displayName", [](const TimelineClip& c) { return c.displayName; })
        .Property("start", [](const TimelineClip& c) { return c.start; })
        .Property("duration", [](const TimelineClip& c) { return c.duration; });
    module.Class<TimelineAsset>("TimelineAsset")
        .Property("name", [](const TimelineAsset& t) { return t.Name(); })
        .Property("duration", &TimelineAsset::Duration);
    using T = TimelinePlayer;
    // The extrapolation mode is clamped to 0 to 2 before the cast, so 5 is stored as 2. The state
    // has no setter; scripts change it with Play, Pause and Stop.
    module.Class<TimelinePlayer, Component>("TimelinePlayer")
        .Property(
            "time", [](const T& t) { return t.Time(); }, [](T& t, double v) { t.SetTime(v); })
        .Property("initialTime", &T::initialTime)
        .Property("duration", &T::Duration)
        .Property("playableAsset", [](const T& t) { return t.playableAsset; })
        .Property(
            "extrapolationMode", [](const T& t) { return static_cast<int>(t.extrapolationMode); },
            [](T& t, int m) { t.extrapolationMode = static_cast<TimelineWrapMode>(std::clamp(m, 0, 2)); })
        .Property(
            "timeUpdateMode", [](const T& t) { return static_cast<int>(t.timeUpdateMode); },
            [](T& t, int m) {
                // Not clamped like the mode above: a number other than Manual's own falls back to
                // GameTime, so a wrong value leaves the timeline running on game time and not
                // waiting for manual updates.
                t.timeUpdateMode = m == static_cast<int>(TimelineUpdateMode::Manual)
                                       ? TimelineUpdateMode::Manual
                                       : TimelineUpdateMode::GameTime;
            })
        .Property("state", [](const T& t) { return static_cast<int>(t.State()); })
        .Method("Play", &T::Play)
        .Method("Pause", &T::Pause)
        .Method("Stop", &T::Stop)
        .Method("Evaluate", &T::Evaluate)
        .Method("SetGenericBinding", &T::SetGenericBinding)
        .Method("GetGenericBinding", &T::GetGenericBinding)
        .Method("AddStoppedHandler",
                [](T& t, std::function<void()> fn) {
                    // The wrapper drops the player argument, as script handlers take none. What
                    // AddStoppedHandler returns is passed on to the script, which needs it for
                    // RemoveStoppedHandler. An empty function is checked when the handler fires,
                    // because calling one would throw std::bad_function_call.
                    return t.AddStoppedHandler([fn = std::move(fn)](T&) {
                        if (fn) fn();
                    });
                })
        .Method("RemoveStoppedHandler", &T::RemoveStoppedHandler)
        .Method("GetAllClips", [](const T& t) {
            std::vector<std::shared_ptr<TimelineClip>> out;
            // A player without an asset answers an empty list, not an error.
            if (!t.playableAsset) return out;
            // Clips come in the order of the outputs and, within a track, in the track's own
            // order: tracks with 2 and 3 clips give 5 entries. An output whose key finds no track
            // is skipped. The entries are copies, so they stay valid if the player's asset
            // changes.
            for (auto& o : t.playableAsset->Outputs())
                if (auto* track = t.playableAsset->FindTrack(o.sourceKey))
                    for (auto& c : track->clips) out.push_back(std::make_shared<TimelineClip>(c));
            return out;
        });
}

// Scripts' complete handlers take no arguments; they know what they started.
int AddScriptHandler(TrackNotice& notice, std::function<void()> fn) {
    // The function moves into the notice's handler, and the returned id is what the RemoveComplete
    // methods take. As with the stopped handler, an empty function makes a handler that does
    // nothing.
    return notice.Add([fn = std::move(fn)](TrackEntry&) {
        if (fn) fn();
    });
}

void BindSkeletal(luab::Module& module) {
    using E = TrackEntry;
    // Handlers added here sit on this one entry's notice, so they concern a single started
    // animation. The id has to go back to RemoveComplete on the same entry.
    module.Class<TrackEntry>("TrackEntry")
        .Property("animationName", [](const E& e) { return e.AnimationName(); })
        .Property("loop", &E::loop)
        .Property("timeScale", &E::timeScale)
        .Property("trackTime", &E::trackTime)
        .Property("trackIndex", &E::TrackIndex)
        .Method("AddComplete",
                [](E& e, std::function<void()> fn) { return AddScriptHandler(e.complete, std::move(fn)); })
        .Method("RemoveComplete", [](E& e, int id) { return e.complete.Remove(id); });
    using S = SkeletalState;
    // AddComplete here uses the state's own notice, apart from the one on each entry; an id from
    // one is not meant for the other.
    module.Class<SkeletalState>("SkeletalState")
        .Method("SetAnimation", &S::SetAnimation)
        .Method("ClearTrack", &S::ClearTrack)
        .Method("ClearTracks", &S::ClearTracks)
        .Method("GetCurrent", &S::GetCurrent)
        .Property("timeScale", &S::timeScale)
        .Method("AddComplete",
                [](S& s, std::function<void()> fn) { return AddScriptHandler(s.complete, std::move(fn)); })
        .Method("RemoveComplete", [](S& s, int id) { return s.complete.Remove(id); });
    using K = SkeletalAnimation;
    // AnimationName is written through SetAnimationName and not to a field, so the component gets
    // to act on the new name. Loop and timeScale are bound as plain members.
    module.Class<SkeletalAnimation, Component>("SkeletalAnimation")
        .Method("Initialize", &K::Initialize)
        .Property("valid", &K::Valid)
        .Property("loop", &K::loop)
        .Property("timeScale", &K::timeScale)
        .Property(
            "AnimationName", [](const K& k) { return k.AnimationName(); },
            [](K& k, const std::string& name) { k.SetAnimationName(name); })
        // The state lives as long as its component; scripts reach it through it.
        .Property("state", [](std::shared_ptr<K> k) -> std::shared_ptr<S> {
            auto* state = k->State();
            // This shared pointer points at the state but shares ownership with the component, so
            // a script that keeps the state also keeps the component object from being destroyed,
            // and the state is not deleted on its own. Without a state, the plain null holds no
            // such claim on the component.
            return state ? std::shared_ptr<S>(k, state) : nullptr;
        });
}

void BindCamerasAndParticles(luab::Module& module) {
    module.Class<VirtualCamera, Component>("VirtualCamera")
        .Property("priority", &VirtualCamera::priority)
        .Property("fieldOfView", &VirtualCamera::fieldOfView);
    module.Class<CameraBrain, Component>("CameraBrain")
        .Property("activeVirtualCamera", &CameraBrain::ActiveVirtualCamera);
    using P = ParticleSystem;
    // The four control methods take a flag that defaults to true, so a script may call Play() with
    // no argument; passing false has to be explicit.
    module.Class<ParticleSystem, Component>("ParticleSystem")
        .Method("Play", &P::Play, WithDefaults(true))
        .Method("Stop", &P::Stop, WithDefaults(true))
        .Method("Pause", &P::Pause, WithDefaults(true))
        .Method("Clear", &P::Clear, WithDefaults(true))
        .Property("isPlaying", &P::IsPlaying)
        .Property("isStopped", &P::IsStopped)
        .Property("isPaused", &P::IsPaused)
        .Property("duration", &P::duration)
        .Property("loop", &P::loop)
        .Property("playOnAwake", &P::playOnAwake);
    // No members are added, yet the registration matters: it gives Lua the type itself, with
    // Renderer as its base.
    module.Class<ParticleRenderer, Renderer>("ParticleRenderer");
}

}  // namespace

// One module object serves all five groups, so their classes land under the same "host" name. It
// is a local and is gone when this returns. A new group needs its own call here, or its classes
// stay unknown to scripts.
void RegisterAnimationBindings(luab::State& state) {
    luab::Module module(state, "host");
    BindCurvesAndClips(module);
    BindAnimator(module);
    BindTimeline(module);
    BindSkeletal(module);
    BindCamerasAndParticles(module);
}

}  // namespace host
