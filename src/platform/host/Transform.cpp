/*
 * Links objects into a tree and computes their position, rotation and scale. The methods store
 * placement as local values only; world values are worked out at each call by walking the parents,
 * so moving a parent needs no update below it. World setters convert into the parent's space and
 * then write the local fields. SetParent moves an object between sibling lists and scene roots,
 * and tells the host if its effective active state changed.
 */
#include "platform/host/Transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/host/Host.h"
#include "platform/host/SceneObject.h"

namespace host {

// A null parent makes the object a root of the active scene. Without worldPositionStays the local
// values are kept, so the object shifts with its new parent.
void Transform::SetParent(SceneObject* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    // Refuse cycles: the new parent may not be this object or below it.
    for (SceneObject* p = parent; p; p = p->transform().m_parent)
        if (p == m_owner) return;
    // World matrix and active state are taken before relinking, because both follow m_parent.
    glm::mat4 world = LocalToWorld();
    bool wasActive = m_owner->ActiveInHierarchy();
    // Keeps the object alive while it is in neither list, as the list may have held the last
    // reference.
    auto self = m_owner->shared_from_this();
    Host& host = Host::Current();
    host.RemoveRoot(m_owner);
    if (m_parent) {
        auto& siblings = m_parent->transform().m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    }
    m_parent = parent;
    if (parent) {
        parent->transform().m_children.push_back(self);
        // Only a root carries the scene pointer; GetScene climbs to the root to find it.
        m_owner->m_scene = nullptr;
    } else {
        host.AddRoot(host.ActiveScene(), self);
    }
    if (worldPositionStays) {
        glm::mat4 parentWorld = parent ? parent->transform().LocalToWorld() : glm::mat4(1.0f);
        // Solves parentWorld * local = world. With plain offsets, an object at world x 5 under a
        // parent at x 3 gets local x 2.
        glm::mat4 local = glm::inverse(parentWorld) * world;
        localPosition = glm::vec3(local[3]);
        glm::vec3 c0{local[0]}, c1{local[1]}, c2{local[2]};
        glm::vec3 scale{glm::length(c0), glm::length(c1), glm::length(c2)};
        localScale = scale;
        // The column lengths are the scale, and dividing them out leaves the rotation. An axis of
        // zero scale is divided by 1 to avoid NaN.
        glm::mat3 rot{c0 / (scale.x != 0 ? scale.x : 1.0f), c1 / (scale.y != 0 ? scale.y : 1.0f),
                      c2 / (scale.z != 0 ? scale.z : 1.0f)};
        localRotation = glm::quat_cast(rot);
    }
    // Notices go out last, so whoever receives them sees the final parent and placement.
    bool isActive = m_owner->ActiveInHierarchy();
    if (!wasActive && isActive) host.NotifyActivation(m_owner);
    if (wasActive && !isActive) host.NotifyDeactivation(m_owner);
}

SceneObject* Transform::GetChild(size_t index) const {
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

// Follows a '/'-separated path of child names, one level per part. Empty parts are skipped, so
// "a//b" equals "a/b", and an empty path gives null. The first living child with the name is taken
// without backtracking: if two are called "a" and only the second has "b", "a/b" is not found.
SceneObject* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    SceneObject* found = nullptr;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        found = nullptr;
        for (const auto& child : current->m_children)
            if (!child->IsDestroyed() && child->Name() == part) {
                found = child.get();
                break;
            }
        if (!found) return nullptr;
        current = &found->transform();
    }
    return found;
}

// Also answers 0 for an object that is in no scene, so 0 alone does not prove that it is first.
int Transform::GetSiblingIndex() const {
    if (!m_parent) {
        Scene* scene = m_owner->GetScene();
        if (!scene) return 0;
        const auto& roots = scene->Roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == m_owner) return static_cast<int>(i);
        return 0;
    }
    const auto& siblings = m_parent->transform().m_children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == m_owner) return static_cast<int>(i);
    return 0;
}

// The index is the place after removal: in A, B, C, moving A to 1 gives B, A, C. Negative values
// mean first and large ones last; a root is left where it is.
void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->transform().m_children;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == m_owner; });
    if (it == siblings.end()) return;
    // Copied before the erase, which invalidates the iterator and could otherwise drop the last
    // reference.
    auto self = *it;
    siblings.erase(it);
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), siblings.size());
    siblings.insert(siblings.begin() + static_cast<long>(at), self);
}

void Transform::SetAsLastSibling() {
    // Larger than any real list, so SetSiblingIndex cuts it down to the end.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

SceneObject* Transform::Root() const {
    SceneObject* r = m_owner;
    while (r->transform().m_parent) r = r->transform().m_parent;
    return r;
}

glm::mat4 Transform::LocalMatrix() const {
    // Built as translation * rotation * scale, so a point is scaled first, then turned, then
    // moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m = m * glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorld() const {
    glm::mat4 m = LocalMatrix();
    // Each ancestor multiplies on the left, ending with the root, because the matrix nearest the
    // point applies first.
    for (SceneObject* p = m_parent; p; p = p->transform().m_parent) m = p->transform().LocalMatrix() * m;
    return m;
}

glm::vec3 Transform::Position() const {
    return glm::vec3(LocalToWorld()[3]);
}

void Transform::SetPosition(const glm::vec3& world) {
    if (!m_parent) {
        localPosition = world;
        return;
    }
    localPosition = glm::vec3(m_parent->transform().WorldToLocal() * glm::vec4(world, 1.0f));
}

// Combines rotations only, from the root down; scales do not enter.
glm::quat Transform::Rotation() const {
    glm::quat q = localRotation;
    for (SceneObject* p = m_parent; p; p = p->transform().m_parent) q = p->transform().localRotation * q;
    return q;
}

void Transform::SetRotation(const glm::quat& world) {
    glm::quat parent = m_parent ? m_parent->transform().Rotation() : glm::quat(1, 0, 0, 0);
    localRotation = glm::inverse(parent) * world;
}

namespace {
// Maps an angle into 0 up to but not including 360: -90 becomes 270 and 725 becomes 5.
float Wrap360(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // fmod of a tiny negative value adds up to 360 itself.
    return a >= 360.0f ? 0.0f : a;
}
}  // namespace

// The rightmost turn applies first: about z, then x, then y. EulerFromQuaternion relies on this
// same order.
glm::quat Transform::QuaternionFromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::EulerFromQuaternion(const glm::quat& rotation) {
    // m(row, col) of R = Ry * Rx * Rz; glm stores columns first.
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    auto at = [&](int row, int col) { return m[col][row]; };
    // For this order m(1, 2) is -sin(x). Clamping stops a rounding error just past 1 from making
    // asin return NaN.
    float sx = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near 90 degrees cos(x) nears zero and with it the terms that y and z are read from, so from
    // about 89.7 degrees the other branch puts the whole turn into y.
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: y and z turn about the same axis.
        y = std::atan2(-at(2, 0), at(0, 0));
        z = 0;
    }
    glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    // The angles give the same rotation but not always the numbers set, as asin covers only -90 to
    // 90: (100, 0, 0) comes back as about (80, 180, 180).
    return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)};
}

glm::vec3 Transform::LocalEulerAngles() const {
    return EulerFromQuaternion(localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    localRotation = QuaternionFromEuler(degrees);
}

glm::vec3 Transform::EulerAngles() const {
    return EulerFromQuaternion(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(QuaternionFromEuler(degrees));
}

// Turns only: neither position nor scale affects a direction, unlike in TransformPoint.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return Rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}

// Swings the position round the point and turns the object by the same angle. About the origin, 90
// degrees on the y axis takes (1, 0, 0) to (0, 0, -1). A zero axis has no direction to normalize,
// so it does nothing.
void Transform::RotateAround(const glm::vec3& worldPoint, const glm::vec3& worldAxis, float degrees) {
    if (glm::length(worldAxis) == 0) return;
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(worldAxis));
    SetPosition(worldPoint + turn * (Position() - worldPoint));
    SetRotation(glm::normalize(turn * Rotation()));
}

void Transform::Rotate(const glm::vec3& worldAxis, float degrees) {
    if (glm::length(worldAxis) == 0) return;
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(worldAxis));
    // The turn multiplies on the left because its axis is in world space. Normalizing keeps
    // rounding errors from building up over many calls.
    SetRotation(glm::normalize(turn * Rotation()));
}

// Multiplies the scales axis by axis and ignores rotations between levels, so under a turned
// parent with uneven scale it is only approximate.
glm::vec3 Transform::LossyScale() const {
    glm::vec3 s = localScale;
    for (SceneObject* p = m_parent; p; p = p->transform().m_parent) s *= p->transform().localScale;
    return s;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    // The fourth component of 1 makes the matrix apply its translation as well.
    return glm::vec3(LocalToWorld() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocal() * glm::vec4(world, 1.0f));
}

}  // namespace host
