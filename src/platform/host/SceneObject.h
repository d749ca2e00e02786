/*
 * Declares the scene node that joins the object tree to its components. The tree links live in the
 * embedded Transform, while the node holds its components in the order they were attached. Lookups
 * walk that list, skip destroyed components, and go down through the transform's children where
 * asked. Active state and scene depend on the ancestors too, so they are computed when asked for.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/Component.h"
#include "platform/host/HideFlags.h"
#include "platform/host/InstanceId.h"
#include "platform/host/Layers.h"
#include "platform/host/Transform.h"

namespace host {

class Scene;
class Host;

// A named node of a scene: active flag, layer, transform and components.
// Handles stay valid after destruction; IsDestroyed() then answers true and
// the object no longer belongs to any scene.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    explicit SceneObject(std::string name);
    ~SceneObject();
    // Not copyable: the embedded transform points back to its owner, and a copied one would still
    // point to the original object.
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    int Layer() const { return m_layer; }
    // A layer outside 0 to 31 throws std::out_of_range and changes nothing.
    void SetLayer(int layer) {
        Layers::CheckIndex(layer, "set the layer of '" + m_name + "' to");
        m_layer = layer;
    }

    // The object's own flag only; ActiveInHierarchy also needs every ancestor's flag to be set.
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);
    bool IsDestroyed() const { return m_destroyed; }
    int GetInstanceID() const { return m_instanceId; }
    HideFlags hideFlags = HideFlags::None;
    bool IsPersistent() const;
    // Null when the root of this object's tree is in no scene.
    Scene* GetScene() const;
    // Full '/'-separated path from the root.
    std::string Path() const;

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }

    template <class T, class... Args>
    std::shared_ptr<T> AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        // Must come before Attach, which may create the component at once if the object is active.
        component->SetFrameNotices(Component::FrameNoticesOf<T>());
        Attach(component, typeid(T).name());
        return component;
    }
    // Adds a component of a registered type by name, reading `fields` first.
    std::shared_ptr<Component> AddComponent(const std::string& typeName,
                                            const nlohmann::json& fields = nlohmann::json::object());

    // Matches by dynamic cast, so asking for a base class finds a derived component. The first
    // match in attachment order wins, and null means there is none.
    template <class T>
    std::shared_ptr<T> GetComponent() const {
        for (const auto& c : m_components)
            if (!c->IsDestroyed())
                if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<std::shared_ptr<T>> GetComponents() const {
        std::vector<std::shared_ptr<T>> out;
        for (const auto& c : m_components)
            if (!c->IsDestroyed())
                if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
        return out;
    }
    // Depth first, with this object ahead of its children. Unless includeInactive is set, an
    // inactive object ends the search of its whole branch.
    template <class T>
    std::shared_ptr<T> GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto t = GetComponent<T>()) return t;
        for (const auto& child : m_transform.Children())
            if (auto t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Appends to `out` without clearing it, so results of several calls can be gathered in one
    // vector. Parents come before their children.
    template <class T>
    void GetComponentsInChildren(std::vector<std::shared_ptr<T>>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto& t : GetComponents<T>()) out.push_back(t);
        for (const auto& child : m_transform.Children())
            child->GetComponentsInChildren<T>(out, includeInactive);
    }
    // Compares the stored type name exactly, so unlike GetComponent<T> it does not find a derived
    // class through its base name.
    std::shared_ptr<Component> GetComponentByTypeName(const std::string& typeName) const;
    const std::vector<std::shared_ptr<Component>>& Components() const { return m_components; }

    // Convenience over transform().Find.
    SceneObject* FindChild(std::string_view path) const { return m_transform.Find(path); }

private:
    friend class Host;
    // Transform reads the owner's m_scene rules through this access: it clears the pointer when
    // the object gets a parent.
    friend class Transform;
    friend class Component;
    void Attach(const std::shared_ptr<Component>& component, const std::string& typeName);

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_destroyed = false;
    bool m_destroyQueued = false;
    Scene* m_scene = nullptr;  // scene of the root (null while detached)
    Transform m_transform;
    std::vector<std::shared_ptr<Component>> m_components;
    nlohmann::json m_source;  // description it was built from, for clones
    int m_instanceId = NewInstanceId();
};

using ObjectPtr = std::shared_ptr<SceneObject>;

// Defined here because the body needs the complete SceneObject. A component attached to no object
// gets null.
template <class T>
std::shared_ptr<T> Component::GetComponent() const {
    return m_object ? m_object->GetComponent<T>() : nullptr;
}

}  // namespace host
