// The window's Lua handlers of toolkit events: hooking, recording and
// unhooking them.
#include <stdexcept>
#include <string>

#include "platform/host/Transform.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIInput.h"
#include "platform/uikit/UIPopupList.h"
#include "platform/uikit/UIRecyclingList.h"
#include "platform/uikit/UIRect.h"
#include "platform/uikit/UISlider.h"
#include "sound/SoundManager.h"
#include "ui/UIBase.h"
#include "ui/WidgetBase.h"

namespace FrameWork {

namespace {

using CallbackPtr = std::shared_ptr<LuaEventCallback>;

// An object can be destroyed by the host while C++ still holds it, so a null test alone is not
// enough.
bool Gone(const host::SceneObject* object) {
    return !object || object->IsDestroyed();
}

bool Gone(const host::Component* component) {
    return !component || component->IsDestroyed();
}

void Require(bool ok, const char* operation, const char* what) {
    if (!ok) throw std::invalid_argument(std::string("UIBase.") + operation + ": " + what);
}

// The checks every operation makes before it touches anything.
template <class T>
void CheckArguments(const char* operation, const T* object, const luab::Ref& function) {
    // The object is tested first, so when both arguments are bad the message names the object. The
    // Remove operations share these checks and raise for a nil function just as the Add operations
    // do.
    Require(!Gone(object), operation, "the object is nil.");
    Require(function.IsPresent(), operation, "the function is nil.");
    Require(function.IsFunction(), operation, "the handler must be a Lua function.");
}

// Only fills the record; nothing is hooked until Record runs `attach`. Operations that pass no
// parameter or sound leave an empty value and 0, which the click handlers take as no sound.
CallbackPtr MakeCallback(const char* operation, host::SceneObject* go, const luab::Ref& function,
                         const luab::Ref& target, const luab::Value& param = {}, int soundID = 0) {
    auto callback = std::make_shared<LuaEventCallback>();
    callback->func = function;
    callback->target = target;
    if (go) callback->go = go->shared_from_this();
    callback->param = param;
    callback->soundID = soundID;
    callback->operation = operation;
    return callback;
}

// Records `callback` under its function for `object`, after unhooking the
// one it replaces; `attach` hooks it into the toolkit and sets its detach.
template <class T, class Attach>
void Record(LuaRecordMap<T, LuaCallbackMap>& map, T& object, const CallbackPtr& callback, Attach&& attach) {
    // The function alone is the key, not the target. Adding F with target A and then F with target
    // B leaves one handler that calls F with B, while F and G on one object are two handlers.
    LuaCallbackMap& callbacks = map.Open(object);
    if (auto it = callbacks.find(callback->func); it != callbacks.end()) {
        // The local copy keeps the callback alive after the erase, so that Detach still has an
        // object to run on.
        CallbackPtr earlier = it->second;
        callbacks.erase(it);
        earlier->Detach();
    }
    // Hooked before it is recorded: if `attach` throws, the map holds no entry for a handler that
    // was never hooked.
    attach(callback);
    callbacks.emplace(callback->func, callback);
}

// Find is used rather than Open, so removing something never added leaves no record behind. The
// entry is erased before Detach, so the map no longer lists the function by the time it is
// unhooked.
template <class T>
void Unrecord(LuaRecordMap<T, LuaCallbackMap>& map, T& object, const luab::Ref& function) {
    LuaCallbackMap* callbacks = map.Find(object);
    if (!callbacks) return;
    auto it = callbacks->find(function);
    if (it == callbacks->end()) return;
    CallbackPtr callback = it->second;
    callbacks->erase(it);
    callback->Detach();
}

// One handler list of the object's listener.
template <class... A>
using ListenerList = uikit::UIHandlerList<host::SceneObject*, A...> uikit::UIEventListener::*;

// The extra event arguments A are deduced from the chosen list: onClick has none, onPress a bool,
// onDrag a glm::vec2. `fire` gets them after the object and decides the order in which the script
// sees them.
template <class... A, class Fire>
void HookListener(UIBase::ObjectEvents& map, host::SceneObject& go, const CallbackPtr& callback,
                  ListenerList<A...> list, Fire fire) {
    Record(map, go, callback, [&](const CallbackPtr& cb) {
        auto listener = uikit::UIEventListener::Get(go);
        // The listener's entry shares ownership of the callback, so it stays alive as long as it
        // is hooked, whatever happens to the record.
        const int id = ((*listener).*list).Add([cb, fire](host::SceneObject* object, A... args) {
            fire(*cb, object, args...);
        });
        // The listener is held weakly because its list already owns the callback; a strong pointer
        // here would make the two keep each other alive. Once the listener is gone there is
        // nothing left to remove, and detaching does nothing.
        cb->detach = [weak = std::weak_ptr<uikit::UIEventListener>(listener), list, id] {
            if (auto l = weak.lock()) ((*l).*list).Remove(id);
        };
    });
}

// The script receives func(target, go). The sound is started before the script runs, so an error
// in the handler does not silence it, and without a SoundManager the click still goes through.
void FireClick(const LuaEventCallback& cb, host::SceneObject* go) {
    if (cb.soundID != 0)
        if (auto* sound = SoundManager::Instance()) sound->PlayEffect(cb.soundID, nullptr);
    cb.Call(go);
}

// As FireClick, but the script receives func(target, go, param).
void FireParamClick(const LuaEventCallback& cb, host::SceneObject* go) {
    if (cb.soundID != 0)
        if (auto* sound = SoundManager::Instance()) sound->PlayEffect(cb.soundID, nullptr);
    cb.Call(go, cb.param);
}

void FireWithParam(const LuaEventCallback& cb, host::SceneObject* go) {
    cb.Call(go, cb.param);
}

template <class T>
std::weak_ptr<T> WeakOf(T& component) {
    // shared_from_this gives a pointer to a base type, hence the cast back to T. The component
    // must already be owned by a shared_ptr, or shared_from_this throws.
    return std::static_pointer_cast<T>(component.shared_from_this());
}

// A change list of a slider, input or pop-up; the entry is tagged with the
// callback, so two windows' entries of one function never collide.
template <class T, class Fire>
void HookChangeList(LuaRecordMap<T, LuaCallbackMap>& map, T& control, const CallbackPtr& callback,
                    Fire fire) {
    Record(map, control, callback, [&](const CallbackPtr& cb) {
        const std::weak_ptr<T> weak = WeakOf(control);
        // The address of the callback serves as the entry's tag. The entry itself holds `cb`, so
        // that address cannot be reused by another callback while the entry exists.
        control.onChange.Add(uikit::UIEventDelegate::Native(
            [cb, weak, fire] {
                if (auto c = weak.lock()) fire(*cb, *c);
            },
            cb.get()));
        // Only the raw address is captured: capturing `cb` in its own detach would make it own
        // itself and never be freed. A delegate with no function is enough for Remove, which goes
        // by the tag.
        cb->detach = [weak, tag = cb.get()] {
            if (auto c = weak.lock()) c->onChange.Remove(uikit::UIEventDelegate::Native(nullptr, tag));
        };
    });
}

// One link of a rectangle's anchor action: what was there before, then
// this handler. Unlinking splices a link out wherever it sits, so handlers
// hooked by others (or earlier ones of this window) keep running.
struct AnchorLink {
    std::function<void()> previous;
    CallbackPtr callback;

    void operator()() const {
        // Copies: a handler may unhook this very link while it runs.
        const auto before = previous;
        const auto cb = callback;
        // What was there before runs first, so handlers fire in the order they were added. With A
        // hooked and then B, the chain is B over A over the original action, and it runs original,
        // A, B. The innermost `previous` is empty if the rectangle had no action.
        if (before) before();
        cb->Call();
    }
};

bool Unlink(std::function<void()>& chain, const LuaEventCallback* callback) {
    // target answers null for an empty function and for one that is not an AnchorLink, which ends
    // the search with false.
    auto* link = chain.target<AnchorLink>();
    if (!link) return false;
    if (link->callback.get() == callback) {
        // Moved to a local first, because assigning to `chain` destroys the link that owns
        // `previous`.
        auto previous = std::move(link->previous);
        chain = std::move(previous);
        return true;
    }
    // Taking A out of B over A over the original: B does not match, so the search goes on in B's
    // `previous`, which is A, and that slot is replaced by the original. B stays in place and now
    // leads straight to the original.
    return Unlink(link->previous, callback);
}

}  // namespace

// Plain clicks share mButtonEvents with AddLuaParamClick, so registering one function through both
// on one object keeps only the later one.
void UIBase::AddLuaClick(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                         int soundID) {
    CheckArguments("AddLuaClick", go, luafunc);
    HookListener(mButtonEvents, *go, MakeCallback("AddLuaClick", go, luafunc, target, {}, soundID),
                 &uikit::UIEventListener::onClick, FireClick);
}

void UIBase::AddLuaParamClick(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                              const luab::Value& param, int soundID) {
    CheckArguments("AddLuaParamClick", go, luafunc);
    HookListener(mButtonEvents, *go, MakeCallback("AddLuaParamClick", go, luafunc, target, param, soundID),
                 &uikit::UIEventListener::onClick, FireParamClick);
}

void UIBase::AddLuaButtonPressFunc(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                                   const luab::Value& param) {
    CheckArguments("AddLuaButtonPressFunc", go, luafunc);
    // The script receives func(target, object, pressed, param), with the same handler for press
    // and release.
    HookListener(mButtonPressEvents, *go, MakeCallback("AddLuaButtonPressFunc", go, luafunc, target, param),
                 &uikit::UIEventListener::onPress,
                 [](const LuaEventCallback& cb, host::SceneObject* object, bool pressed) {
                     cb.Call(object, pressed, cb.param);
                 });
}

void UIBase::AddLuaDrag(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                        const luab::Value& param) {
    CheckArguments("AddLuaDrag", go, luafunc);
    // The drag distance comes before the parameter: func(target, object, delta, param).
    HookListener(mButtonDragEvents, *go, MakeCallback("AddLuaDrag", go, luafunc, target, param),
                 &uikit::UIEventListener::onDrag,
                 [](const LuaEventCallback& cb, host::SceneObject* object, glm::vec2 delta) {
                     cb.Call(object, delta, cb.param);
                 });
}

void UIBase::AddLuaDragStart(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                             const luab::Value& param) {
    CheckArguments("AddLuaDragStart", go, luafunc);
    HookListener(mButtonDragStartEvents, *go, MakeCallback("AddLuaDragStart", go, luafunc, target, param),
                 &uikit::UIEventListener::onDragStart, FireWithParam);
}

void UIBase::AddLuaDragEnd(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target,
                           const luab::Value& param) {
    CheckArguments("AddLuaDragEnd", go, luafunc);
    HookListener(mButtonDragEndEvents, *go, MakeCallback("AddLuaDragEnd", go, luafunc, target, param),
                 &uikit::UIEventListener::onDragEnd, FireWithParam);
}

void UIBase::AddLuaScroll(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target) {
    CheckArguments("AddLuaScroll", go, luafunc);
    HookListener(mButtonScrollEvents, *go, MakeCallback("AddLuaScroll", go, luafunc, target),
                 &uikit::UIEventListener::onScroll,
                 [](const LuaEventCallback& cb, host::SceneObject* object, float delta) {
                     // Widened to double before it is passed on; scrolling takes no parameter, so
                     // the script receives func(target, object, delta).
                     cb.Call(object, static_cast<double>(delta));
                 });
}

void UIBase::AddLuaSliderValChanged(uikit::UISlider* slider, const luab::Ref& func, const luab::Ref& target) {
    // A missing or destroyed slider is let pass before the checks, so from there on only the
    // function can raise. RemoveLuaSliderValChanged has no such exception and raises for a missing
    // slider.
    if (Gone(slider)) return;
    CheckArguments("AddLuaSliderValChanged", slider, func);
    HookChangeList(mSliderValChangedEvents, *slider,
                   MakeCallback("AddLuaSliderValChanged", slider->Object(), func, target),
                   [](const LuaEventCallback& cb, uikit::UISlider&) { cb.Call(); });
}

void UIBase::AddInputChangeEvent(uikit::UIInput* input, const luab::Ref& luafunc, const luab::Ref& target) {
    CheckArguments("AddInputChangeEvent", input, luafunc);
    HookChangeList(mInputChangeEventMap, *input,
                   MakeCallback("AddInputChangeEvent", input->Object(), luafunc, target),
                   [](const LuaEventCallback& cb, uikit::UIInput&) { cb.Call(); });
}

void UIBase::AddPopupListChangeEvent(uikit::UIPopupList* popup, const luab::Ref& luafunc,
                                     const luab::Ref& target) {
    CheckArguments("AddPopupListChangeEvent", popup, luafunc);
    HookChangeList(mPopupEvents, *popup,
                   MakeCallback("AddPopupListChangeEvent", popup->Object(), luafunc, target),
                   [](const LuaEventCallback& cb, uikit::UIPopupList& list) { cb.Call(list.Value()); });
}

void UIBase::AddAnchorLuaCallback(host::SceneObject* go, const luab::Ref& luafunc, const luab::Ref& target) {
    CheckArguments("AddAnchorLuaCallback", go, luafunc);
    auto rect = go->GetComponent<uikit::UIRect>();
    // Tested after the arguments, so a nil object or function still raises, while an object
    // without a rectangle is passed over silently.
    if (!rect) return;
    Record(mAnchorEvents, *go, MakeCallback("AddAnchorLuaCallback", go, luafunc, target),
           [&](const CallbackPtr& cb) {
               // The present action moves into the new link and the link takes its place, so
               // whatever was hooked before keeps running ahead of this handler.
               rect->OnAnchorCallback = AnchorLink{std::move(rect->OnAnchorCallback), cb};
               cb->detach = [weak = std::weak_ptr<uikit::UIRect>(rect), tag = cb.get()] {
                   if (auto r = weak.lock()) Unlink(r->OnAnchorCallback, tag);
               };
           });
}

// The target plays no part in the lookup: the object and the function are enough to find the
// handler.
void UIBase::RemoveLuaClick(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveLuaClick", go, luafunc);
    Unrecord(mButtonEvents, *go, luafunc);
}

void UIBase::RemoveLuaButtonPressFunc(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveLuaButtonPressFunc", go, luafunc);
    Unrecord(mButtonPressEvents, *go, luafunc);
}

void UIBase::RemoveLuaDrag(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveLuaDrag", go, luafunc);
    Unrecord(mButtonDragEvents, *go, luafunc);
}

void UIBase::RemoveLuaDragStart(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveLuaDragStart", go, luafunc);
    Unrecord(mButtonDragStartEvents, *go, luafunc);
}

void UIBase::RemoveLuaDragEnd(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveLuaDragEnd", go, luafunc);
    Unrecord(mButtonDragEndEvents, *go, luafunc);
}

void UIBase::RemoveLuaScroll(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveLuaScroll", go, luafunc);
    Unrecord(mButtonScrollEvents, *go, luafunc);
}

void UIBase::RemoveLuaSliderValChanged(uikit::UISlider* slider, const luab::Ref& func) {
    CheckArguments("RemoveLuaSliderValChanged", slider, func);
    Unrecord(mSliderValChangedEvents, *slider, func);
}

void UIBase::RemoveInputChangeEvent(uikit::UIInput* input, const luab::Ref& luafunc) {
    CheckArguments("RemoveInputChangeEvent", input, luafunc);
    Unrecord(mInputChangeEventMap, *input, luafunc);
}

void UIBase::RemovePopupListChangeEvent(uikit::UIPopupList* popup, const luab::Ref& luafunc) {
    CheckArguments("RemovePopupListChangeEvent", popup, luafunc);
    Unrecord(mPopupEvents, *popup, luafunc);
}

void UIBase::RemoveAnchorLuaCallback(host::SceneObject* go, const luab::Ref& luafunc) {
    CheckArguments("RemoveAnchorLuaCallback", go, luafunc);
    if (!go->GetComponent<uikit::UIRect>()) return;
    Unrecord(mAnchorEvents, *go, luafunc);
}

void UIBase::ClearLuaButtonClick(host::SceneObject* go) {
    Require(!Gone(go), "ClearLuaButtonClick", "the object is nil.");
    LuaCallbackMap* callbacks = mButtonEvents.Find(*go);
    if (!callbacks) return;
    // The handlers are moved out before any is detached, so nothing that happens during Detach can
    // disturb the loop. clear() follows because a moved-from map is not guaranteed to be empty.
    auto taken = std::move(*callbacks);
    callbacks->clear();
    for (auto& [function, callback] : taken) callback->Detach();
}

void UIBase::ClearAllLuaClick() {
    // Callbacks are collected first and detached last, when mButtonEvents is already empty. Only
    // clicks are cleared; press, drag, scroll and the other handlers stay hooked.
    std::vector<CallbackPtr> taken;
    mButtonEvents.ForEach([&](LuaCallbackMap& callbacks) {
        for (auto& [function, callback] : callbacks) taken.push_back(callback);
        callbacks.clear();
    });
    mButtonEvents.Clear();
    for (const auto& callback : taken) callback->Detach();
}

std::shared_ptr<WidgetBase> UIBase::AddLuaWrapItem(int wgtID, host::Transform* parent,
                                                   const luab::Ref& callBackFunc, const luab::Value& param) {
    constexpr const char* kOperation = "AddLuaWrapItem";
    // Everything that can be checked is checked before AddChild, which loads, binds and shows the
    // child; a failure up to that point leaves nothing to undo.
    Require(parent && !Gone(parent->Owner()), kOperation, "the parent is nil.");
    Require(callBackFunc.IsPresent(), kOperation, "the function is nil.");
    Require(callBackFunc.IsFunction(), kOperation, "the handler must be a Lua function.");
    auto list = parent->Owner()->GetComponent<uikit::UIRecyclingList>();
    Require(list != nullptr, kOperation, "the parent has no recycling list.");
    auto child = AddChild(wgtID, parent, param);
    auto widget = std::dynamic_pointer_cast<WidgetBase>(child);
    // Also reached when AddChild answered null; then there is nothing to take back and only the
    // error is raised.
    if (!widget) {
        // Shown and registered already: take it all back before raising.
        if (child) {
            child->Hide();
            if (auto* object = child->Object(); !Gone(object)) object->transform().SetParent(nullptr);
            std::erase(mChildrenDynamicAdd, child);
            child->Destroy();
        }
        throw std::runtime_error("UIBase.AddLuaWrapItem: the child of window " + std::to_string(wgtID) +
                                 " is no widget (WidgetBase).");
    }
    // Set only once the child has proved to be a widget. The list has a single handler, so a
    // further widget added under it assigns an equivalent one, and mWrapItems tells the widgets
    // apart. The weak pointer keeps the list from holding the window alive.
    list->onInitializeItem =
        [weak = std::weak_ptr<UIBase>(std::static_pointer_cast<UIBase>(shared_from_this()))](
            host::SceneObject* item, int wrapIndex, int realIndex) {
            // A window that went calls nothing, even while someone holds it.
            auto self = weak.lock();
            // Two separate states are asked: UIBase's own flag, set by Destroy, and the host's,
            // which can be set when the object is destroyed without that call.
            if (self && !self->IsDestroyed() && !self->host::Component::IsDestroyed())
                self->WrapItemCallBack(item, wrapIndex, realIndex);
        };
    // A widget has one function; assigning again replaces it.
    mWrapItems.Open(*widget) = callBackFunc;
    LogScriptSide(kOperation, widget->Name());
    return widget;
}

void UIBase::RemoveLuaWrapItem(const std::shared_ptr<WidgetBase>& child) {
    Require(child && !child->IsDestroyed(), "RemoveLuaWrapItem", "the child is nil.");
    LogScriptSide("RemoveLuaWrapItem", child->Name());
    RemoveChild(child, false);
    // The list's handler stays in place after this. WrapItemCallBack finds no record for the
    // widget and returns without calling anything.
    mWrapItems.Erase(*child);
}

void UIBase::WrapItemCallBack(host::SceneObject* go, int wrapIndex, int realIndex) {
    if (Gone(go)) return;
    // The reused item is matched by the widget component it carries. An item without one, or whose
    // widget has no recorded function, is ignored.
    auto widget = go->GetComponent<WidgetBase>();
    if (!widget) return;
    const luab::Ref* function = mWrapItems.Find(*widget);
    if (!function || !function->IsPresent()) return;
    LuaEventCallback call;
    // The function is copied out of the record, so a script that removes the wrap item during the
    // call does not pull the function from under it.
    call.func = *function;
    // Read at the time of the call, so a widget that has since been bound again is called with its
    // current instance.
    call.target = widget->LuaInstance;
    call.operation = "WrapItemCallBack";
    call.Call(go, wrapIndex, realIndex);
}

}  // namespace FrameWork
