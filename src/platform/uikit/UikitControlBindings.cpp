/*
 * Publishes the toolkit's controls to Lua by attaching script names to C++ fields, accessors and
 * small adapter lambdas. BindControls is the way in: it binds the opaque delegate-list type, then
 * runs one helper each for buttons, tweens and value controls. Those helpers bind a class first
 * and then hand its binder to BindDelegates, which adds the script functions for one event list.
 * Object references are stored weakly and locked on reading, so a script sees null once the object
 * is gone. Enumerations such as a tween's style or a button's state cross the boundary as plain
 * integers.
 */
#include "platform/uikit/UikitControlBindings.h"

#include <memory>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/uikit/UIActiveAnimation.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIButtonSound.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPlayTween.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UIProgressBar.h"
#include "platform/uikit/UISlider.h"
#include "platform/uikit/UITweenColor.h"
#include "platform/uikit/UITweenPosition.h"
#include "platform/uikit/UITweenRotation.h"

namespace uikit {

namespace {

using ObjectPtr = std::shared_ptr<host::SceneObject>;

// The list is passed as a pointer to member, so the closures made here hold no control of their
// own and find the list in whichever instance the script calls them on. The name is only a suffix:
// "Click" with &UIButton::onClick produces AddClick, RemoveClick, CountClick and the property
// onClick.
template <class C>
void BindDelegates(luab::ClassBinder<C>& binder, const std::string& name, UIEventDelegateList C::*list) {
    // Anything but a function is refused with false before a delegate is built, so the list stays
    // as it was. Otherwise the script gets the answer of the list's own Add.
    binder.Method("Add" + name, [list](C& c, luab::Ref fn) {
        if (!fn.IsFunction()) return false;
        // The function reference goes in twice: captured in the callable that runs it, and beside
        // it as the identity that Remove later presents.
        return (c.*list).Add(UIEventDelegate::Script([fn] { fn.Call(); }, fn));
    });
    // This delegate exists only for comparison. It has no callable, so the function reference is
    // all it can be matched by, and a script must pass the same function it added.
    binder.Method("Remove" + name, [list](C& c, luab::Ref fn) {
        return (c.*list).Remove(UIEventDelegate::Script(nullptr, fn));
    });
    binder.Method("Count" + name, [list](const C& c) { return static_cast<int>((c.*list).Size()); });
    // The list itself, for the script operations that take one; holding it
    // keeps its control alive.
    binder.Property("on" + name, [list](std::shared_ptr<C> c) {
        // Aliasing constructor: the result points at the member but shares the control's reference
        // count. The list is part of the control and was never allocated alone, so it must not get
        // an owner that would delete it.
        return std::shared_ptr<UIEventDelegateList>(c, &(c.get()->*list));
    });
}

// A button's state is a read-only property, because changing it needs a second argument: scripts
// call SetState with the state number and the immediate flag. Fields such as duration are bound
// directly, while isEnabled goes through its accessors so that the setter's code runs on
// assignment.
void BindButtons(luab::Module& module) {
    using B = UIButton;
    // Kept in a variable, since BindDelegates needs the same binder after the chain; the sound
    // class below has no event list and is bound as a temporary.
    auto button = module.Class<UIButton, host::Component>("UIButton");
    button
        .Property(
            "tweenTarget", [](const B& b) { return b.tweenTarget.lock(); },
            [](B& b, ObjectPtr o) { b.tweenTarget = o; })
        .Property("duration", &B::duration)
        .Property("normalSprite", &B::normalSprite)
        .Property("hoverSprite", &B::hoverSprite)
        .Property("pressedSprite", &B::pressedSprite)
        .Property("disabledSprite", &B::disabledSprite)
        .Property("isEnabled", &B::IsEnabled, &B::SetIsEnabled)
        .Property("state", [](const B& b) { return static_cast<int>(b.State()); })
        .Method("SetState", [](B& b, int state, bool immediate) { b.SetState(state, immediate); });
    BindDelegates(button, "Click", &B::onClick);

    using S = UIButtonSound;
    module.Class<UIButtonSound, host::Component>("UIButtonSound")
        .Property(
            "trigger", [](const S& s) { return static_cast<int>(s.Trigger()); },
            [](S& s, int trigger) { s.SetTrigger(trigger); })
        .Property("volume", &S::volume)
        .Property("pitch", &S::pitch)
        .Property("soundID", &S::soundID)
        .Method("Play", [](S& s) { s.Play(); });
}

// The common tween members are bound once on UITween, and the position, rotation and colour tweens
// name it as their base and add only what is their own. UIPlayTween and UIActiveAnimation are
// separate components with a Finished list each.
void BindTweens(luab::Module& module) {
    using T = UITween;
    // Style and method are read as integers and written through setters that take an integer, so
    // scripts need no enumeration type for them.
    auto tween = module.Class<UITween, host::Component>("UITween");
    tween.Property("duration", &T::Duration, &T::SetDuration)
        .Property("delay", &T::delay)
        .Property("tweenGroup", &T::tweenGroup)
        .Property("ignoreTimeScale", &T::ignoreTimeScale)
        .Property(
            "style", [](const T& t) { return static_cast<int>(t.Style()); },
            [](T& t, int s) { t.SetStyle(s); })
        .Property(
            "method", [](const T& t) { return static_cast<int>(t.Method()); },
            [](T& t, int m) { t.SetMethod(m); })
        .Property("tweenFactor", &T::TweenFactor, &T::SetTweenFactor)
        .Method("ResetToBeginning", [](T& t) { t.ResetToBeginning(); })
        .Method("PlayForward", [](T& t) { t.PlayForward(); })
        .Method("PlayReverse", [](T& t) { t.PlayReverse(); })
        .Method("Play", [](T& t, bool forward) { t.Play(forward); });
    BindDelegates(tween, "Finished", &T::onFinished);

    using P = UITweenPosition;
    // The end points are plain fields, but value goes through accessors, so assigning it runs
    // SetValue instead of just storing a number.
    module.Class<UITweenPosition, UITween>("UITweenPosition")
        .Property("from", &P::from)
        .Property("to", &P::to)
        .Property("worldSpace", &P::worldSpace)
        .Property("value", &P::Value, &P::SetValue);
    using R = UITweenRotation;
    module.Class<UITweenRotation, UITween>("UITweenRotation")
        .Property("from", &R::from)
        .Property("to", &R::to)
        .Property("value", &R::Value, &R::SetValue);
    // Adds no members of its own to scripts; the binding gives the type a name and its link to
    // UITween.
    module.Class<UITweenColor, UITween>("UITweenColor");

    using PT = UIPlayTween;
    // As with the button, tweenTarget is held weakly: setting it does not keep the object alive,
    // and reading it gives null after the object has gone.
    auto play = module.Class<UIPlayTween, host::Component>("UIPlayTween");
    play.Property(
            "tweenTarget", [](const PT& p) { return p.tweenTarget.lock(); },
            [](PT& p, ObjectPtr o) { p.tweenTarget = o; })
        .Property("tweenGroup", &PT::tweenGroup)
        .Property("includeChildren", &PT::includeChildren)
        .Property(
            "trigger", [](const PT& p) { return static_cast<int>(p.Trigger()); },
            [](PT& p, int t) { p.SetTrigger(t); })
        .Method("Play", [](PT& p, bool forward) { p.Play(forward); });
    BindDelegates(play, "Finished", &PT::onFinished);

    auto active = module.Class<UIActiveAnimation, host::Component>("UIActiveAnimation");
    // The shared pointer parameter holds the animator for the length of the call, while Play
    // itself receives a raw pointer, which is null if the script passed no animator. Direction and
    // the enable and disable choices travel as integers.
    active.StaticMethod("Play", [](std::shared_ptr<host::Animator> animator, const std::string& clip,
                                   int direction, int enable, int disable) {
        return UIActiveAnimation::Play(animator.get(), clip, direction, enable, disable);
    });
    BindDelegates(active, "Finished", &UIActiveAnimation::onFinished);
}

// Progress bar, input and pop-up list each expose value through a getter and setter, paired with a
// Change list that scripts can add functions to.
void BindValueControls(luab::Module& module) {
    using PB = UIProgressBar;
    // The foreground and thumb objects are weak references, locked on each read like the tween
    // targets.
    auto bar = module.Class<UIProgressBar, host::Component>("UIProgressBar");
    bar.Property("value", &PB::Value, &PB::SetValue)
        .Property("numberOfSteps", &PB::NumberOfSteps, &PB::SetNumberOfSteps)
        .Property(
            "foreground", [](const PB& b) { return b.foreground.lock(); },
            [](PB& b, ObjectPtr o) { b.foreground = o; })
        .Property(
            "thumb", [](const PB& b) { return b.thumb.lock(); }, [](PB& b, ObjectPtr o) { b.thumb = o; })
        .Method("ForceUpdate", [](PB& b) { b.ForceUpdate(); });
    BindDelegates(bar, "Change", &PB::onChange);
    // Bound with UIProgressBar as its base and nothing added, so value, steps and the Change
    // functions are declared in one place only.
    module.Class<UISlider, UIProgressBar>("UISlider");

    using I = UIInput;
    auto input = module.Class<UIInput, host::Component>("UIInput");
    input.Property("value", &I::Value, &I::SetValue)
        .Property("defaultText", &I::defaultText)
        .Property("characterLimit", &I::characterLimit)
        .Property(
            "validation", [](const I& i) { return static_cast<int>(i.Validation()); },
            [](I& i, int v) { i.SetValidation(v); })
        .Property("isSelected", &I::IsSelected, &I::SetSelected)
        .Property(
            "label", [](const I& i) { return i.label.lock(); }, [](I& i, ObjectPtr o) { i.label = o; })
        .Property("OnInputSelected", &I::OnInputSelected);
    BindDelegates(input, "Change", &I::onChange);
    // The second list on the same class; the differing suffix keeps AddSubmit apart from
    // AddChange.
    BindDelegates(input, "Submit", &I::onSubmit);

    using PL = UIPopupList;
    // Items can be reached as a whole through the field or changed through AddItem and Clear,
    // while Select takes an index, not the item's text.
    auto popup = module.Class<UIPopupList, host::Component>("UIPopupList");
    popup.Property("value", &PL::Value, &PL::SetValue)
        .Property("items", &PL::items)
        .Method("AddItem", [](PL& p, const std::string& item) { p.AddItem(item); })
        .Method("Clear", [](PL& p) { p.Clear(); })
        .Method("Select", [](PL& p, int index) { p.Select(index); });
    BindDelegates(popup, "Change", &PL::onChange);
}

}  // namespace

// The delegate-list type is bound ahead of the three groups because their "on" properties return
// pointers to it.
void BindControls(luab::Module& module) {
    // Opaque to scripts: they read a control's list and hand it back.
    module.Class<UIEventDelegateList>("UIEventDelegateList");
    BindButtons(module);
    BindTweens(module);
    BindValueControls(module);
}

}  // namespace uikit
