/*
 * Passes taps and drags from the touch recognizer on to lists of callbacks, for as long as the
 * component is enabled. Scripts add a function with a table; the list keeps the calling order,
 * while a dictionary keyed by the function finds the same callback again for removal, so the two
 * have to change together. Each update also replaces a picking camera that has died.
 */
#include "story/GestureListener.h"

#include <algorithm>
#include <exception>

#include "framework/LMDebuger.h"
#include "platform/gesture/TouchGesture.h"
#include "platform/graphics/Camera.h"
#include "platform/lua/Function.h"

namespace Lumara {

GestureListener* GestureListener::Instance = nullptr;

namespace {

using LuaGestureCall = luab::LuaDelegate<void(luab::Ref, GestureListener::GesturePtr)>;

}  // namespace

void GestureListener::OnCreate() {
    Instance = this;
    IsSimpleTapEnable = true;
    IsDragEnable = true;
    // Lets go of the script references when the Lua VM is disposed of, even if this component
    // lives on.
    m_onLuaDispose.Hook([this] { ReleaseScriptState(); });
}

void GestureListener::OnEnable() {
    Subscribe();
}

void GestureListener::OnDisable() {
    Unsubscribe();
}

void GestureListener::OnDestroy() {
    // Both sources that call back into this object are cut before its state is released.
    Unsubscribe();
    m_onLuaDispose.Unhook();
    ReleaseScriptState();
    // A listener created later may have taken the slot, and it stays there.
    if (Instance == this) Instance = nullptr;
}

void GestureListener::Subscribe() {
    // Enabling twice must not subscribe twice, or each gesture would be delivered double.
    if (!m_subscriptions.empty()) return;
    auto* recognizer = gesture::TouchGesture::Instance();
    m_recognizer = std::static_pointer_cast<gesture::TouchGesture>(recognizer->shared_from_this());
    for (auto event : gesture::AllGestureEvents())
        m_subscriptions.emplace_back(
            event, recognizer->Subscribe(event, [this](const gesture::Gesture& g) { OnGesture(g); }));
}

void GestureListener::Unsubscribe() {
    // Ids are handed back to the very recognizer that issued them, if it still lives. The list is
    // cleared either way, so a later Subscribe can start afresh.
    if (auto recognizer = m_recognizer.lock())
        for (const auto& [event, id] : m_subscriptions) recognizer->Unsubscribe(event, id);
    m_subscriptions.clear();
    m_recognizer.reset();
}

void GestureListener::OnGesture(const gesture::Gesture& g) {
    using gesture::GestureEvent;
    switch (g.type) {
        case GestureEvent::SimpleTap:
            // The flags are read at each event, so clearing IsDragEnable during a drag holds back
            // its DragEnd too.
            if (IsSimpleTapEnable) Forward(onClick, g);
            break;
        case GestureEvent::DragStart:
            if (IsDragEnable) Forward(onDragStart, g);
            break;
        case GestureEvent::Drag:
            if (IsDragEnable) Forward(onDrag, g);
            break;
        case GestureEvent::DragEnd:
            if (IsDragEnable) Forward(onDragEnd, g);
            break;
        default:
            break;
    }
}

void GestureListener::Forward(const CallbackList& list, const gesture::Gesture& g) {
    if (list.empty()) return;
    // A callback may add or remove callbacks: the event reaches those
    // present when it started.
    const CallbackList snapshot = list;
    // Callbacks get a shared copy, which a script may keep after the recognizer's own gesture is
    // gone.
    const auto record = std::make_shared<gesture::Gesture>(g);
    for (const auto& callback : snapshot) {
        if (!callback || !callback->fn) continue;
        try {
            callback->fn(record);
        } catch (const std::exception& e) {
            // One raising callback is logged and those after it are still called.
            FrameWork::LMDebuger::LogException(e);
        }
    }
}

void GestureListener::OnUpdate() {
    KeepPickingCamera();
}

void GestureListener::KeepPickingCamera() {
    auto recognizer = m_recognizer.lock();
    if (!recognizer) return;
    const auto* first = recognizer->FirstPickingCamera();
    if (!first || first->Alive()) return;
    // The replacement is looked up before the list is cleared, so without a main camera the list
    // stays as it is and the next update tries again.
    auto main = host::Camera::Main();
    if (!main) return;
    recognizer->ClearPickingCameras();
    recognizer->AddPickingCamera(main, false);
}

void GestureListener::Add(CallbackList& list, CallbackDict& dict, const luab::Ref& func,
                          const luab::Ref& table) {
    // The table is passed first, taking the place of self in a Lua method.
    auto callback = std::make_shared<VoidDelegate>(
        VoidDelegate{[call = LuaGestureCall(func), table](GesturePtr g) { call(table, std::move(g)); }});
    list.push_back(callback);
    dict[func] = std::move(callback);
}

void GestureListener::Remove(CallbackList& list, CallbackDict& dict, const luab::Ref& func) {
    const auto found = dict.find(func);
    if (found == dict.end()) return;
    // Matches by pointer, since the list and the dictionary share one object. An unknown function
    // has already returned above.
    const auto at = std::find(list.begin(), list.end(), found->second);
    if (at != list.end()) list.erase(at);
    dict.erase(found);
}

void GestureListener::AddLuaSimpleTap(const luab::Ref& func, const luab::Ref& table) {
    Add(onClick, luaClickCallBackDict, func, table);
}
void GestureListener::AddLuaDragStart(const luab::Ref& func, const luab::Ref& table) {
    Add(onDragStart, luaDragStartCallBackDict, func, table);
}
void GestureListener::AddLuaDrag(const luab::Ref& func, const luab::Ref& table) {
    Add(onDrag, luaDragCallBackDict, func, table);
}
void GestureListener::AddLuaDragEnd(const luab::Ref& func, const luab::Ref& table) {
    Add(onDragEnd, luaDragEndCallBackDict, func, table);
}
void GestureListener::RemoveLuaSimpleTap(const luab::Ref& func) {
    Remove(onClick, luaClickCallBackDict, func);
}
void GestureListener::RemoveLuaDragStart(const luab::Ref& func) {
    Remove(onDragStart, luaDragStartCallBackDict, func);
}
void GestureListener::RemoveLuaDrag(const luab::Ref& func) {
    Remove(onDrag, luaDragCallBackDict, func);
}
void GestureListener::RemoveLuaDragEnd(const luab::Ref& func) {
    Remove(onDragEnd, luaDragEndCallBackDict, func);
}

void GestureListener::ReleaseScriptState() {
    // The dictionaries have to be emptied along with the lists: their keys and callbacks also hold
    // Lua references.
    onClick.clear();
    onDragStart.clear();
    onDrag.clear();
    onDragEnd.clear();
    luaClickCallBackDict.clear();
    luaDragStartCallBackDict.clear();
    luaDragEndCallBackDict.clear();
    luaDragCallBackDict.clear();
}

}  // namespace Lumara
