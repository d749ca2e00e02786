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
    // Euler angles in degrees, each in [0, 360). One order throughout: a
    // rotation turns about z first, then x, then y.
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    static glm::quat QuaternionFromEuler(const glm::vec3& degrees);
    static glm::vec3 EulerFromQuaternion(const glm::quat& rotation);

    glm::vec3 LossyScale() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    // Directions turn with the rotation only (no scale, no translation).
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    // The object's axes in world space.
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    glm::vec3 Forward() const;
    // Turns the object by `degrees` about `worldAxis` through `worldPoint`:
    // position and rotation both change.
    void RotateAround(const glm::vec3& worldPoint, const glm::vec3& worldAxis, float degrees);
    // Turns the object in place by `degrees` about `worldAxis`.
    void Rotate(const glm::vec3& worldAxis, float degrees);

private:
    friend class SceneObject;
    friend class Host;
    SceneObject* m_owner;
    SceneObject* m_parent = nullptr;
    std::vector<std::shared_ptr<SceneObject>> m_children;
};

}  // namespace host
