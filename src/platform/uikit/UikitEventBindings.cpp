/*
 * Gives Lua the event camera's settings and shared event state, and the per-object event listener.
 * BindEvents binds the click-notification enumeration, the camera and the listener, and leaves the
 * repetitive add and remove functions to BindChain and BindList. The toolkit works with raw
 * pointers, so Shared and Hold turn them into owning pointers before a script sees them, with null
 * in place of a destroyed object. Handlers are stored next to the script function they came from,
 * which is what removal goes by.
 */
#include "platform/uikit/UikitEventBindings.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Camera.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "platform/lua/StackDelegate.h"
#include "platform/physics/RaycastHit.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIEventScriptHooks.h"

namespace uikit {

namespace {

using ObjectPtr = std::shared_ptr<host::SceneObject>;
using L = UIEventListener;

// The static cast is valid because the argument is already a T; shared_from_this may return a
// pointer to a base class, and the cast only restores the type. The result shares ownership with
// the existing owners.
template <class T>
std::shared_ptr<T> Shared(T* component) {
    // Null has to be tested first, since both IsDestroyed and shared_from_this would be called
    // through the pointer.
    if (!component || component->IsDestroyed()) return nullptr;
    return std::static_pointer_cast<T>(component->shared_from_this());
}

// The scene-object counterpart of Shared, with no cast needed. A destroyed object that is still in
// memory is reported as null, so scripts do not get hold of it again.
ObjectPtr Hold(host::SceneObject* object) {
    return object && !object->IsDestroyed() ? object->shared_from_this() : nullptr;
}

// A pass chain as the scripts change it: by function, one at a time.
void BindChain(luab::ClassBinder<UIEventCamera>& binder, const std::string& name,
               UIHandlerList<>& (*chain)()) {
    // The chain comes from a function that is called anew on each script call, so no reference to
    // the list is kept in the closure. The stored handler calls the script function without
    // arguments, and the second argument is the key for removal.
    binder.StaticMethod("Add" + name, [chain](luab::Ref fn) { chain().Add([fn] { fn.Call(); }, fn); });
    binder.StaticMethod("Remove" + name, [chain](luab::Ref fn) { return chain().Remove(fn); });
}

// One handler list of the listener: Add<Name>(fn) adds one more,
// Remove<Name>(fn) takes that one away, Set<Name>(fn or nil) replaces the
// whole list. Handlers get the object first.
template <class... Args>
void BindList(luab::ClassBinder<L>& binder, const std::string& name,
              UIHandlerList<host::SceneObject*, Args...> L::*list) {
    // Builds the C++ handler for one script function. The typed Lua delegate is made once, when
    // the handler is created, and then reused for each event. Hold runs at event time, so an
    // object destroyed by then reaches the script as null; the remaining arguments are passed on
    // unchanged.
    auto make = [](const luab::Ref& fn) {
        return [call = luab::LuaDelegate<void(ObjectPtr, Args...)>(fn)](host::SceneObject* go, Args... args) {
            call(Hold(go), args...);
        };
    };
    // The wrapper made here is a new object each time, so the original function is stored with it
    // to give Remove something to compare.
    binder.Method("Add" + name, [list, make](L& l, luab::Ref fn) { (l.*list).Add(make(fn), fn); });
    binder.Method("Remove" + name, [list](L& l, luab::Ref fn) { return (l.*list).Remove(fn); });
    // The test is for a function, not for nil: any other value that gets here takes the Clear
    // branch and empties the list.
    binder.Method("Set" + name, [list, make](L& l, luab::Ref fn) {
        if (fn.IsFunction())
            (l.*list).Set(make(fn), fn);
        else
            (l.*list).Clear();
    });
    binder.Method("Count" + name, [list](const L& l) { return static_cast<int>((l.*list).Size()); });
}

}  // namespace

void BindEvents(luab::Module& module) {
    // Bound as a real enumeration, because currentClickNotification below passes the enum value
    // itself and not an integer.
    module.Enum<ClickNotification>("ClickNotification")
        .Value("None", ClickNotification::None)
        .Value("Always", ClickNotification::Always)
        .Value("BasedOnDelta", ClickNotification::BasedOnDelta);

    using C = UIEventCamera;
    // Most of the camera's script surface is static, as it describes the current event and not one
    // camera. SetEventFilter and the property canNotifyEvent are two names for the same filter in
    // UIEventScriptHooks. GetRaycastGo takes a three-part position and drops z before the lookup.
    auto camera = module.Class<UIEventCamera, host::Component>("UIEventCamera");
    camera.Property("eventReceiverMask", &C::eventReceiverMask)
        .Property("useMouse", &C::useMouse)
        .Property("useTouch", &C::useTouch)
        .Property("useKeyboard", &C::useKeyboard)
        .Property("useController", &C::useController)
        .Property("cachedCamera", [](C& c) { return Shared(c.cachedCamera()); })
        .StaticProperty("list",
                        [] {
                            // A new vector on each read, so a script that changes its copy leaves
                            // the camera list alone. Destroyed cameras are not skipped: with three
                            // cameras and the second destroyed, the result has three entries and a
                            // null in the middle.
                            std::vector<std::shared_ptr<C>> out;
                            for (C* c : C::List()) out.push_back(Shared(c));
                            return out;
                        })
        .StaticProperty("current", [] { return Shared(C::current()); })
        .StaticProperty("currentCamera", [] { return Shared(C::currentCamera()); })
        .StaticProperty("currentTouchID", [] { return C::currentTouchID(); })
        .StaticProperty(
            "currentClickNotification", [] { return C::currentClickNotification(); },
            [](ClickNotification n) { C::SetCurrentClickNotification(n); })
        .StaticProperty("lastEventPosition", [] { return C::lastEventPosition(); })
        .StaticProperty("lastHit",
                        [] {
                            // Scripts get a fresh hit object, so one they keep is not overwritten
                            // by the next event. Only point and collider are filled in; the other
                            // fields stay as constructed.
                            auto hit = std::make_shared<host::RaycastHit>();
                            hit->point = C::lastHit().point;
                            hit->collider = C::lastHit().collider;
                            return hit;
                        })
        .StaticProperty("hoveredObject", [] { return Hold(C::hoveredObject()); })
        .StaticProperty("pressedObject", [] { return Hold(C::pressedObject()); })
        .StaticProperty(
            "selectedObject", [] { return Hold(C::selectedObject()); },
            [](ObjectPtr o) { C::SetSelectedObject(o.get()); })
        .StaticProperty("tooltipObject", [] { return Hold(C::tooltipObject()); })
        .StaticProperty(
            "genericEventHandler", [] { return Hold(C::genericEventHandler()); },
            [](ObjectPtr o) { C::SetGenericEventHandler(o.get()); })
        .StaticProperty("isOverUI", [] { return C::isOverUI(); })
        .StaticMethod("GetRaycastGo", [](glm::vec3 p) { return Hold(C::GetRaycastGo(glm::vec2(p))); })
        .StaticMethod("SetEventFilter", [](luab::Ref fn) { UIEventScriptHooks::SetFilter(std::move(fn)); })
        .StaticProperty(
            "canNotifyEvent", [] { return UIEventScriptHooks::Filter(); },
            [](luab::Ref fn) { UIEventScriptHooks::SetFilter(std::move(fn)); })
        .StaticProperty(
            "preEventProcessed", [] { return UIEventScriptHooks::Pre(); },
            [](luab::Ref fn) { UIEventScriptHooks::SetPre(std::move(fn)); })
        .StaticProperty(
            "postEventProcessed", [] { return UIEventScriptHooks::Post(); },
            [](luab::Ref fn) { UIEventScriptHooks::SetPost(std::move(fn)); })
        .StaticMethod("Dump", [] { return C::Dump().dump(); });
    // These add and remove single functions on the camera's own chains, whereas the properties
    // preEventProcessed and postEventProcessed above hand one function to UIEventScriptHooks.
    BindChain(camera, "PreEventProcessed", &C::preEventProcessed);
    BindChain(camera, "PostEventProcessed", &C::postEventProcessed);

    auto listener = module.Class<UIEventListener, host::Component>("UIEventListener");
    // An empty object yields null here, before it could be dereferenced for Get.
    listener.StaticMethod("Get", [](ObjectPtr go) { return go ? L::Get(*go) : nullptr; });
    // The extra handler arguments are deduced from the member's type, so a list needs only its
    // name and pointer; this line yields AddClick, RemoveClick, SetClick and CountClick.
    BindList(listener, "Click", &L::onClick);
    BindList(listener, "Press", &L::onPress);
    BindList(listener, "Drag", &L::onDrag);
    BindList(listener, "DragStart", &L::onDragStart);
    BindList(listener, "DragEnd", &L::onDragEnd);
    BindList(listener, "Scroll", &L::onScroll);
}

}  // namespace uikit
