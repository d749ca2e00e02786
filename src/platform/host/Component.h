#pragma once
#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/InstanceId.h"
#include "platform/host/Routine.h"

namespace host {

class SceneObject;
class Transform;
class FieldContext;
class Host;

// The per-frame notices a component type implements, so the frame can pass
// over the ones that would only run the empty default.
enum FrameNotice : uint8_t {
    kFixedUpdateNotice = 1,
    kUpdateNotice = 2,
    kLateUpdateNotice = 4,
    kAllFrameNotices = 7,
};

// Base of everything attached to a scene object. The host calls the notices
// below in its fixed order: OnCreate inside AddComponent (or when the object
// first becomes active), then OnEnable; OnStart before the first OnUpdate;
// OnUpdate, OnLateUpdate and OnFixedUpdate while active and enabled; OnDisable
// and OnDestroy when the component or its object goes away.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject* Object() const { return m_object.get(); }
    std::shared_ptr<SceneObject> ObjectPtr() const { return m_object; }
    Transform& transform() const;
    const std::string& Name() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return m_destroyed; }
    int GetInstanceID() const { return m_instanceId; }
    bool Created() const { return m_created; }
    bool Started() const { return m_started; }
    // The registered type name ("Camera", ...) or the C++ type when unregistered.
    const std::string& TypeName() const { return m_typeName; }

    // Starts a routine on this component; its first step runs inside this
    // call. It stops when this component or its object is destroyed or its
    // object is deactivated.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    template <class T>
    std::shared_ptr<T> GetComponent() const;  // defined in SceneObject.h

    // Template fields: read when a template or scene creates the component
    // (before its creation notice), written when an object is cloned.
    virtual void ReadFields(const nlohmann::json& fields, FieldContext& context);
    virtual nlohmann::json WriteFields() const { return nlohmann::json::object(); }

    // Notices.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnQuit() {}

    // The frame notices T overrides, read from its declarations. A notice
    // that T hides from this check (declared private) counts as overridden.
    template <class T>
    static constexpr uint8_t FrameNoticesOf() {
        using Notice = void (Component::*)();
        uint8_t notices = 0;
        if constexpr (!requires {
                          { &T::OnFixedUpdate } -> std::same_as<Notice>;
                      })
            notices |= kFixedUpdateNotice;
        if constexpr (!requires {
                          { &T::OnUpdate } -> std::same_as<Notice>;
                      })
            notices |= kUpdateNotice;
        if constexpr (!requires {
                          { &T::OnLateUpdate } -> std::same_as<Notice>;
                      })
            notices |= kLateUpdateNotice;
        return notices;
    }

private:
    friend class SceneObject;
    friend class Host;
    friend class ComponentRegistry;
    // Set by the typed paths (AddComponent<T>, registered factories); any
    // other component gets every frame notice.
    void SetFrameNotices(uint8_t notices) { m_frameNotices = notices; }
    // The state the frame reads first, next to the table pointer, so a
    // frame notice touches one line of the object before the notice runs.
    bool m_enabled = true;
    bool m_created = false;
    bool m_enabledNotified = false;
    bool m_started = false;
    bool m_destroyed = false;
    bool m_destroyQueued = false;
    uint8_t m_frameNotices = kAllFrameNotices;
    std::shared_ptr<SceneObject> m_object;
    std::string m_typeName;
    std::vector<RoutineHandle> m_routines;
    int m_instanceId = NewInstanceId();
};

}  // namespace host

// Most users want the object side too.
#include "platform/host/SceneObject.h"
