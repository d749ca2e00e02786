#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace host {

class SceneObject;

// Placement of a scene object and its place in the hierarchy. Children are
// kept in sibling order; the parent owns them.
class Transform {
public:
    explicit Transform(SceneObject* owner) : m_owner(owner) {}

    SceneObject* Owner() const { return m_owner; }
    SceneObject* Parent() const { return m_parent; }
    // Moves the object under `parent` (null: to the root of its scene). With
    // worldPositionStays the world placement is kept.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    size_t ChildCount() const { return m_children.size(); }
    SceneObject* GetChild(size_t index) const;
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return m_children; }
    // Finds a descendant by a '/'-separated path of names.
    SceneObject* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    SceneObject* Root() const;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;

private:
    friend class SceneObject;
    friend class Host;
    SceneObject* m_owner;
    SceneObject* m_parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> m_children;
};

}  // namespace host
