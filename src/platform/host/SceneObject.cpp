/*
 * Implements the scene node's active state, scene lookup, path and component attachment. Active
 * state and scene are worked out on demand by walking the parent links up to the root. Both ways
 * of adding a component end in Attach, which links it to the object, names it, registers it with
 * the current host, and has it created at once only if the object is active in the hierarchy.
 */
#include "platform/host/SceneObject.h"

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"

namespace host {

SceneObject::SceneObject(std::string name) : m_name(std::move(name)), m_transform(this) {}

SceneObject::~SceneObject() = default;

bool SceneObject::ActiveInHierarchy() const {
    if (m_destroyed) return false;
    for (const SceneObject* o = this; o; o = o->m_transform.m_parent)
        if (!o->m_activeSelf) return false;
    return true;
}

// The host is told only when the effective state changes: under an inactive parent the flag flips
// but no notice goes out.
void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active || m_destroyed) return;
    bool before = ActiveInHierarchy();
    m_activeSelf = active;
    bool after = ActiveInHierarchy();
    if (before == after) return;
    if (after)
        Host::Current().NotifyActivation(this);
    else
        Host::Current().NotifyDeactivation(this);
}

Scene* SceneObject::GetScene() const {
    const SceneObject* root = this;
    while (root->m_transform.m_parent) root = root->m_transform.m_parent;
    return root->m_scene;
}

bool SceneObject::IsPersistent() const {
    Scene* s = GetScene();
    return s && s->IsPersistent();
}

std::string SceneObject::Path() const {
    std::string path = m_name;
    for (const SceneObject* p = m_transform.m_parent; p; p = p->m_transform.m_parent)
        path = p->m_name + "/" + path;
    return path;
}

std::shared_ptr<Component> SceneObject::AddComponent(const std::string& typeName,
                                                     const nlohmann::json& fields) {
    auto& host = Host::Current();
    auto component = host.Registry().Create(typeName);
    if (!component) {
        host.Log(LogType::Error, "Failed to add component '" + typeName + "': the type is not registered.");
        return nullptr;
    }
    FieldContext context(this);
    // Fields are read before Attach, since Attach may create the component straight away and it
    // must find them filled in.
    component->ReadFields(fields, context);
    Attach(component, typeName);
    return component;
}

std::shared_ptr<Component> SceneObject::GetComponentByTypeName(const std::string& typeName) const {
    for (const auto& c : m_components)
        if (!c->IsDestroyed() && c->TypeName() == typeName) return c;
    return nullptr;
}

void SceneObject::Attach(const std::shared_ptr<Component>& component, const std::string& typeName) {
    auto& host = Host::Current();
    if (m_destroyed) {
        host.Log(LogType::Error, "Failed to add component to '" + m_name + "': the object is destroyed.");
        return;
    }
    // The object must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    component->m_object = shared_from_this();
    if (component->m_typeName.empty()) {
        const Component& attached = *component;
        // typeid on a reference gives the dynamic type, so the registered name of the real class
        // wins and typeName is the fallback.
        std::string registered = host.Registry().NameOf(typeid(attached));
        component->m_typeName = registered.empty() ? typeName : registered;
    }
    m_components.push_back(component);
    host.Register(component.get());
    host.Records().Add("component.add", component->m_typeName, m_name);
    if (ActiveInHierarchy()) host.CreateComponent(component.get());
}

}  // namespace host
