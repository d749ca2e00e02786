#pragma once
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gesture/Gesture.h"
#include "platform/gesture/GestureEvent.h"
#include "platform/host/Component.h"
#include "platform/lua/Ref.h"
#include "story/LuaDisposeHook.h"
#include "platform/lua/StackDelegate.h"

namespace gesture {
class TouchGesture;
}

namespace Lumara {

// The one bridge between the touch-gesture recognizer and the scripts. While
// enabled it holds a handler on each of the recognizer's events; simple taps
// and one-finger drags go on to the callbacks that scripts register by
// function. Each frame it also keeps the recognizer's picking camera alive
// across scene changes.
class GestureListener : public host::Component {
public:
    using GesturePtr = std::shared_ptr<gesture::Gesture>;
    // Script-made callbacks are this type too ("GestureListener.VoidDelegate").
    using VoidDelegate = luab::DelegateObject<void(GesturePtr)>;
    using Callback = std::shared_ptr<VoidDelegate>;
    using CallbackList = std::vector<Callback>;
    using CallbackDict = std::unordered_map<luab::Ref, Callback>;

    static GestureListener* Instance;

    bool IsSimpleTapEnable = true;
    bool IsDragEnable = true;
    CallbackList onClick;
    CallbackList onDragStart;
    CallbackList onDrag;
    CallbackList onDragEnd;
    CallbackDict luaClickCallBackDict;
    CallbackDict luaDragStartCallBackDict;
    CallbackDict luaDragEndCallBackDict;
    CallbackDict luaDragCallBackDict;

    // func(table, gesture) for every forwarded event of that kind; a second
    // registration of the same function adds a second call and takes over
    // its record.
    void AddLuaSimpleTap(const luab::Ref& func, const luab::Ref& table);
    void AddLuaDragStart(const luab::Ref& func, const luab::Ref& table);
    void AddLuaDrag(const luab::Ref& func, const luab::Ref& table);
    void AddLuaDragEnd(const luab::Ref& func, const luab::Ref& table);
    // Takes out the recorded (latest) registration of func; nothing when it
    // has none for that gesture.
    void RemoveLuaSimpleTap(const luab::Ref& func);
    void RemoveLuaDragStart(const luab::Ref& func);
    void RemoveLuaDrag(const luab::Ref& func);
    void RemoveLuaDragEnd(const luab::Ref& func);

    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    static void Add(CallbackList& list, CallbackDict& dict, const luab::Ref& func, const luab::Ref& table);
    static void Remove(CallbackList& list, CallbackDict& dict, const luab::Ref& func);
    void Subscribe();
    void Unsubscribe();
    void OnGesture(const gesture::Gesture& g);
    void Forward(const CallbackList& list, const gesture::Gesture& g);
    void KeepPickingCamera();
    void ReleaseScriptState();

    std::weak_ptr<gesture::TouchGesture> m_recognizer;
    std::vector<std::pair<gesture::GestureEvent, int>> m_subscriptions;
    LuaDisposeHook m_onLuaDispose;
};

}  // namespace Lumara
