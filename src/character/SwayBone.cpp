/*
 * Swings a bone hierarchy with Verlet particles, one per bone plus optional end particles that
 * have no bone. Setup records each bone's local pose; the fixed or regular update puts that pose
 * back, so the late update reads it, or whatever animation wrote over it, as the rest shape. The
 * late update caches world frames, integrates and constrains the particles, then moves and turns
 * the bones to match. Particles are stored parents first, and the passes depend on that order.
 * Enabling, coming back into range and leaving zero weight restart the particles without velocity.
 */
#include "character/SwayBone.h"

#include <algorithm>
#include <cmath>
#include <utility>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "character/RigFields.h"
#include "character/RigVector.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/physics/ShapeFields.h"

namespace LMPhysics {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The rotation that takes `from` onto `to`; the identity when either is
// shorter than 1e-5 (the rig's unit() rule), since the rotation of a zero
// vector has no direction and would leave NaN in the bone for good.
glm::quat FromTo(const glm::vec3& from, const glm::vec3& to) {
    const float fromLen2 = glm::dot(from, from), toLen2 = glm::dot(to, to);
    // The negated comparisons also catch NaN lengths. 1e-10 is 1e-5 squared, which avoids a square
    // root.
    if (!(fromLen2 > 1e-10f) || !(toLen2 > 1e-10f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::rotation(from * glm::inversesqrt(fromLen2), to * glm::inversesqrt(toLen2));
}

}  // namespace

// ------------------------------------------------------------------ setup

void SwayBone::SetupParticles() {
    // Clearing comes before the root test, so a chain without a root ends up with no particles.
    // The bones' current local pose is recorded as rest, so bones that have swung must be put back
    // before this runs.
    m_Particles.clear();
    if (!HasRoot()) return;
    host::Transform& root = m_Root->transform();
    m_LocalGravity = root.InverseTransformDirection(m_Gravity);
    // Only the x scale is taken, which presumes a uniformly scaled object; the absolute value
    // keeps radii positive when the object is mirrored.
    m_ObjectScale = std::abs(transform().LossyScale().x);
    m_ObjectPrevPosition = transform().Position();
    m_ObjectMove = glm::vec3(0.0f);
    m_BoneTotalLength = 0.0f;
    AppendParticles(m_Root.get(), -1, 0.0f);
    // Has to follow the appending, because the curves are read against the total length, known
    // only after the last particle.
    UpdateParameters();
}

// Lengths add up along the path from the root: segments of 1 and 2 give their particles 1 and 3,
// and the longest path becomes m_BoneTotalLength.
void SwayBone::AppendParticles(host::SceneObject* first, int firstParent, float firstLength) {
    // Depth first with an explicit stack, children in child order, so that
    // parents come before children and a deep hierarchy cannot exhaust the
    // call stack. A null bone stands for an end particle.
    struct Pending {
        host::SceneObject* bone;
        int parentIndex;
        float boneLength;
    };
    const bool wantsEnd = m_EndLength > 0.0f || glm::dot(m_EndOffset, m_EndOffset) >= 1e-10f;
    auto excluded = [this](const host::SceneObject* b) {
        return std::any_of(m_Exclusions.begin(), m_Exclusions.end(),
                           [b](const auto& e) { return e.get() == b; });
    };
    std::vector<Pending> stack{{first, firstParent, firstLength}};
    while (!stack.empty()) {
        Pending at = stack.back();
        stack.pop_back();
        Particle p;
        p.m_ParentIndex = at.parentIndex;
        if (at.bone) {
            host::Transform& t = at.bone->transform();
            p.m_Transform = at.bone->shared_from_this();
            p.m_Position = p.m_PrevPosition = t.Position();
            p.m_InitLocalPosition = t.localPosition;
            p.m_InitLocalRotation = t.localRotation;
        } else {
            const host::Transform& pb =
                m_Particles[static_cast<size_t>(at.parentIndex)].m_Transform->transform();
            // Mirrors the bone's own parent through the bone, then scales the local result. With
            // unrotated, unscaled bones at 0 and 1 and an m_EndLength of 0.5, the mirrored point
            // is 2, its local offset 1, and the tip sits 0.5 past the bone. The length is thus a
            // fraction of the previous segment, and it wins over m_EndOffset.
            if (m_EndLength > 0.0f) {
                host::SceneObject* ppb = pb.Parent();
                p.m_EndOffset =
                    ppb ? pb.InverseTransformPoint(pb.Position() * 2.0f - ppb->transform().Position()) *
                              m_EndLength
                        : glm::vec3(m_EndLength, 0.0f, 0.0f);
            } else {
                // m_EndOffset is given in the axes of this component's object, so it passes
                // through world space to reach the bone's.
                p.m_EndOffset =
                    pb.InverseTransformPoint(transform().TransformDirection(m_EndOffset) + pb.Position());
            }
            // A bone scaled to nothing has no space to express the offset in.
            if (!Finite(p.m_EndOffset)) p.m_EndOffset = glm::vec3(0.0f);
            p.m_Position = p.m_PrevPosition = pb.TransformPoint(p.m_EndOffset);
        }
        float boneLength = at.boneLength;
        if (at.parentIndex >= 0) {
            // This reference must not be used after the push_back below, which may reallocate the
            // vector.
            const Particle& parent = m_Particles[static_cast<size_t>(at.parentIndex)];
            boneLength += glm::length(parent.m_Transform->transform().Position() - p.m_Position);
            p.m_BoneLength = boneLength;
            m_BoneTotalLength = std::max(m_BoneTotalLength, boneLength);
        }
        const int index = static_cast<int>(m_Particles.size());
        p.idx = index;
        m_Particles.push_back(std::move(p));
        if (!at.bone) continue;
        const auto& children = at.bone->transform().Children();
        const size_t mark = stack.size();
        for (const auto& child : children) {
            if (child->IsDestroyed()) continue;
            // An excluded child is not walked, so its whole subtree stays out. When ends are
            // wanted, an end particle takes its place.
            if (!excluded(child.get()))
                stack.push_back({child.get(), index, boneLength});
            else if (wantsEnd)
                stack.push_back({nullptr, index, boneLength});
        }
        // A leaf gets its end particle here. Without one nothing would turn the last bone, since a
        // bone is turned only by a child's particle.
        if (stack.size() == mark && children.empty() && wantsEnd)
            stack.push_back({nullptr, index, boneLength});
        // The stack pops the last first: reverse to keep child order.
        std::reverse(stack.begin() + static_cast<long>(mark), stack.end());
    }
}

// Works on existing particles, so changed settings can be applied without losing the swing. It
// also takes the root's present orientation as the one in which gravity is cancelled.
void SwayBone::UpdateParameters() {
    if (!HasRoot()) return;
    m_LocalGravity = m_Root->transform().InverseTransformDirection(m_Gravity);
    auto scaled = [this](float value, const host::AnimationCurve& curve, const Particle& p) {
        // The curve is sampled by distance along the chain: a particle 0.5 from the root of a
        // chain of length 2 reads it at 0.25. Without keys, or with a total length of zero, the
        // base value stands.
        if (m_BoneTotalLength > 0.0f && curve.KeyCount() > 0)
            value *= curve.Evaluate(p.m_BoneLength / m_BoneTotalLength);
        return value;
    };
    for (Particle& p : m_Particles) {
        // The clamp follows the scaling, because a curve can lift a valid base value out of range.
        p.m_Damping = Clamp01(scaled(m_Damping, m_DampingDistrib, p));
        p.m_Elasticity = Clamp01(scaled(m_Elasticity, m_ElasticityDistrib, p));
        p.m_Stiffness = Clamp01(scaled(m_Stiffness, m_StiffnessDistrib, p));
        p.m_Inert = Clamp01(scaled(m_Inert, m_InertDistrib, p));
        p.m_Radius = std::max(scaled(m_Radius, m_RadiusDistrib, p), 0.0f);
    }
}

void SwayBone::OnValidate() {
    m_UpdateRate = std::max(m_UpdateRate, 0.0f);
    m_Damping = Clamp01(m_Damping);
    m_Elasticity = Clamp01(m_Elasticity);
    m_Stiffness = Clamp01(m_Stiffness);
    m_Inert = Clamp01(m_Inert);
    m_Radius = std::max(m_Radius, 0.0f);
    if (Started()) {
        // Must precede the setup, which would otherwise record the swung pose as the new rest
        // pose.
        InitTransforms();
        SetupParticles();
    }
}

// ------------------------------------------------------------ life cycle

void SwayBone::OnCreate() {
    ResolveReferences();
}

void SwayBone::OnStart() {
    SetupParticles();
}

void SwayBone::OnEnable() {
    // Movement made while disabled is forgotten here, so it does not kick the chain on its first
    // step.
    ResetParticlesPosition();
    if (auto parent = ParentChain())
        parent->AddChildSwayBone(std::static_pointer_cast<SwayBone>(shared_from_this()));
}

void SwayBone::OnDisable() {
    InitTransforms();
    // Locks the weak pointer directly rather than through ParentChain, so a parent marked
    // destroyed but still held also drops its entry.
    if (auto parent = parentDyanmicBone.lock()) parent->RemoveChildDyanmicBone(this);
}

std::shared_ptr<SwayBone> SwayBone::ParentChain() const {
    auto parent = parentDyanmicBone.lock();
    return parent && !parent->IsDestroyed() ? parent : nullptr;
}

void SwayBone::AddChildSwayBone(const std::shared_ptr<SwayBone>& bone) {
    if (!bone) return;
    // A second entry for the same chain would step it twice in one frame.
    for (const auto& weak : childBoneList)
        if (weak.lock() == bone) return;
    childBoneList.push_back(bone);
}

void SwayBone::RemoveChildDyanmicBone(const SwayBone* bone) {
    std::erase_if(childBoneList, [bone](const std::weak_ptr<SwayBone>& weak) {
        auto held = weak.lock();
        return !held || held.get() == bone;
    });
}

void SwayBone::SetWeight(float w) {
    if (m_Weight == w) return;
    // No step runs at zero weight, so only crossing zero needs work: going down puts the bones
    // back, coming up discards outdated particle positions. A change from 0.5 to 0.8 just stores
    // the number.
    if (w == 0.0f)
        InitTransforms();
    else if (m_Weight == 0.0f)
        ResetParticlesPosition();
    m_Weight = w;
}

// ------------------------------------------------------------------ frame

void SwayBone::OnFixedUpdate() {
    if (m_UpdateMode == UpdateMode::AnimatePhysics) Prepare();
}

void SwayBone::OnUpdate() {
    // UnscaledTime takes the same path as Normal.
    if (m_UpdateMode != UpdateMode::AnimatePhysics) Prepare();
}

void SwayBone::Prepare() {
    // Undoes the last write-back. Without it, a bone that the animation does not drive would carry
    // its swing into the next rest shape and drift.
    if (m_Weight > 0.0f && !Stopped()) InitTransforms();
}

void SwayBone::OnLateUpdate() {
    // A chain with a living parent waits for LateUpdateCalledFromParent, so it reads bones the
    // parent has already moved and does not step twice.
    if (ParentChain()) return;
    RunFrameWork();
}

void SwayBone::LateUpdateCalledFromParent() {
    RunFrameWork();
}

void SwayBone::RunFrameWork() {
    if (m_DistantDisable) CheckDistance();
    if (m_Weight > 0.0f && !Stopped())
        UpdateSwayBones(static_cast<float>(host::Host::Current().Time().deltaTime));
    // Copies: a child may disable itself, or another, while it steps.
    auto children = childBoneList;
    // Children are driven even when this chain itself is stopped or has zero weight.
    for (const auto& weak : children)
        if (auto child = weak.lock(); child && !child->IsDestroyed() && child->IsActiveAndEnabled())
            child->LateUpdateCalledFromParent();
}

void SwayBone::CheckDistance() {
    glm::vec3 reference;
    if (m_ReferenceObject && !m_ReferenceObject->IsDestroyed()) {
        reference = m_ReferenceObject->transform().Position();
    } else if (auto camera = host::Camera::Main()) {
        reference = camera->transform().Position();
    } else {
        return;
    }
    glm::vec3 d = reference - transform().Position();
    // Squares are compared: a limit of 20 means 400, and exactly 400 still counts as near.
    bool far = glm::dot(d, d) > m_DistanceToObject * m_DistanceToObject;
    if (far == m_DistantDisabled) return;
    // The particles stood still while stopped and would otherwise be dragged across the gap. The
    // check runs before the step, so the chain moves again in this same frame.
    if (!far) ResetParticlesPosition();
    m_DistantDisabled = far;
}

void SwayBone::InitTransforms() {
    // Scale is left alone because the write-back never changes it.
    for (const Particle& p : m_Particles) {
        if (!p.m_Transform || p.m_Transform->IsDestroyed()) continue;
        host::Transform& t = p.m_Transform->transform();
        t.localPosition = p.m_InitLocalPosition;
        t.localRotation = p.m_InitLocalRotation;
    }
}

void SwayBone::ResetParticlesPosition() {
    if (RefreshBoneMatrices()) {
        for (size_t i = 0; i < m_Particles.size(); ++i) {
            Particle& p = m_Particles[i];
            p.m_Position = p.m_Transform
                               ? BonePosition(i)
                               : BoneMatrix(static_cast<size_t>(p.m_ParentIndex)).Point(p.m_EndOffset);
            // Equal positions mean zero velocity.
            p.m_PrevPosition = p.m_Position;
        }
    }
    // Taken even when the frames could not be read, so the next step does not see movement from
    // before the reset.
    m_ObjectPrevPosition = transform().Position();
}

bool SwayBone::RefreshBoneMatrices() {
    if (!HasRoot() || m_Particles.empty()) return false;
    const size_t n = m_Particles.size();
    for (const Particle& p : m_Particles)
        if (p.m_Transform && p.m_Transform->IsDestroyed()) return false;
    m_boneWorld.resize(n);
    m_boneRotation.resize(n);
    m_carried.assign(n, 0);
    const Particle& first = m_Particles[0];
    if (!first.m_Transform) return false;
    // The bones above the root have no particles, so their placement is read from the hierarchy
    // once and used again by the write-back.
    host::SceneObject* rootParent = first.m_Transform->transform().Parent();
    m_rootParentWorld = rootParent ? BoneFrame::Of(rootParent->transform().LocalToWorld()) : BoneFrame{};
    m_rootParentRotation =
        rootParent ? rootParent->transform().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Parents come first in the array, so a parent's frame is ready when its child is multiplied
    // onto it.
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = m_Particles[i];
        if (p.m_ParentIndex < 0) {
            const host::Transform& t = p.m_Transform->transform();
            m_boneWorld[i] = m_rootParentWorld.Child(t);
            m_boneRotation[i] = m_rootParentRotation * t.localRotation;
            continue;
        }
        const size_t parent = static_cast<size_t>(p.m_ParentIndex);
        if (!p.m_Transform) {
            // Never read for an end particle; kept equal to its parent's.
            m_boneWorld[i] = m_boneWorld[parent];
            m_boneRotation[i] = m_boneRotation[parent];
            continue;
        }
        const host::Transform& t = p.m_Transform->transform();
        if (t.Parent() == m_Particles[parent].m_Transform.get()) {
            m_carried[i] = 1;
            m_boneWorld[i] = m_boneWorld[parent].Child(t);
            m_boneRotation[i] = m_boneRotation[parent] * t.localRotation;
        } else {
            // Moved elsewhere in the hierarchy since the setup.
            m_boneWorld[i] = BoneFrame::Of(t.LocalToWorld());
            m_boneRotation[i] = t.Rotation();
        }
    }
    return true;
}

void SwayBone::UpdateSwayBones(float t) {
    if (!HasRoot()) return;
    // A bone gone (a later combine removed it) stops the chain for the step.
    if (!RefreshBoneMatrices()) return;
    const host::Transform& own = transform();
    m_ObjectScale = std::abs(own.LossyScale().x);
    glm::vec3 position = own.Position();
    m_ObjectMove = position - m_ObjectPrevPosition;
    m_ObjectPrevPosition = position;

    int loop = 1;
    // At a rate of 50 the interval is 0.02. Starting from zero, a frame of 0.05 counts 2 and
    // leaves 0.01, a frame of 0.01 counts 0, and a frame of 0.1 reaches 3 and drops the remainder,
    // so slow frames build up no backlog. The count only decides between stepping and skipping; 2
    // does not run two steps. A rate of 0 steps every time.
    if (m_UpdateRate > 0.0f) {
        const float dt = 1.0f / m_UpdateRate;
        m_Time += t;
        loop = 0;
        while (m_Time >= dt) {
            m_Time -= dt;
            if (++loop >= 3) {
                m_Time = 0.0f;
                break;
            }
        }
    }

    // The list is rebuilt here, and m_Colliders keeps the objects behind the raw pointers alive.
    // BeginStep and EndStep are paired on skipped frames too.
    m_stepColliders.clear();
    for (const auto& c : m_Colliders)
        if (c && !c->IsDestroyed() && c->Enabled()) {
            c->BeginStep();
            m_stepColliders.push_back(c.get());
        }
    if (loop > 0) {
        UpdateParticles1();
        UpdateParticles2();
        m_ObjectMove = glm::vec3(0.0f);
    } else {
        SkipUpdateParticles();
    }
    for (SwayBoneColliderBase* c : m_stepColliders) c->EndStep();
    // Needed on skipped frames as well, since Prepare may have put the bones back and the swing
    // would flicker off.
    ApplyParticlesToTransforms();
}

void SwayBone::UpdateParticles1() {
    glm::vec3 fdir = unit(m_Gravity);
    // In the orientation recorded with m_LocalGravity, rf equals m_Gravity and pf cancels it, so
    // the chain does not sag from its modelled pose. With the root turned so that the two are at
    // right angles, pf is zero and gravity acts in full; the max keeps an inverted root from
    // adding to it.
    glm::vec3 rf = BoneRotation(0) * m_LocalGravity;
    glm::vec3 pf = fdir * std::max(glm::dot(rf, fdir), 0.0f);
    glm::vec3 force = (m_Gravity - pf + m_Force) * m_ObjectScale;
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        if (p.m_ParentIndex >= 0) {
            glm::vec3 v = p.m_Position - p.m_PrevPosition;
            glm::vec3 rmove = m_ObjectMove * p.m_Inert;
            // Velocity is the difference between the two positions. Shifting both by rmove carries
            // the particle along with the object without adding speed: m_Inert 1 follows fully, 0
            // not at all. The force is a displacement per step, not scaled by frame time.
            p.m_PrevPosition = p.m_Position + rmove;
            p.m_Position += v * (1.0f - p.m_Damping) + force + rmove;
        } else {
            p.m_PrevPosition = p.m_Position;
            // The root particle is pinned to its bone and is not simulated.
            p.m_Position = BonePosition(i);
        }
    }
}

glm::vec3 SwayBone::LocalRest(const Particle& p) const {
    return p.m_Transform ? p.m_Transform->transform().localPosition : p.m_EndOffset;
}

// Measured on the frames cached for this step, so a bone whose animation or scale changes its
// length keeps the current length, not the one from setup.
float SwayBone::RestLength(size_t i) const {
    const Particle& p = m_Particles[i];
    const size_t parent = static_cast<size_t>(p.m_ParentIndex);
    if (p.m_Transform) return glm::length(BonePosition(parent) - BonePosition(i));
    return glm::length(BoneMatrix(parent).Vector(p.m_EndOffset));
}

void SwayBone::KeepShape(size_t i, bool pull) {
    Particle& p = m_Particles[i];
    const size_t parent = static_cast<size_t>(p.m_ParentIndex);
    const Particle& p0 = m_Particles[parent];
    // Lower weight means a stiffer chain: stiffness 0.1 at weight 0.5 becomes 1 - 0.9 * 0.5 =
    // 0.55, and towards weight 0 it nears 1, which holds the particle at its rest position.
    const float stiffness = 1.0f + (p.m_Stiffness - 1.0f) * Clamp01(m_Weight);
    const bool elastic = pull && p.m_Elasticity > 0.0f;
    if (!(stiffness > 0.0f || elastic)) return;
    // The offset is turned by the parent's cached frame but starts at the parent's simulated
    // position, already settled because parents are handled first.
    glm::vec3 restPos = BoneMatrix(parent).Vector(LocalRest(p)) + p0.m_Position;
    if (pull) p.m_Position += (restPos - p.m_Position) * p.m_Elasticity;
    if (stiffness > 0.0f) {
        glm::vec3 d = restPos - p.m_Position;
        float len = glm::length(d);
        // The allowed distance from rest: for a length of 1, stiffness 0.1 allows 1.8, 0.75 allows
        // 0.5 and 1 allows none. It is never negative, so len is above zero in the division below.
        float maxlen = RestLength(i) * (1.0f - stiffness) * 2.0f;
        if (len > maxlen) p.m_Position += d * ((len - maxlen) / len);
    }
}

void SwayBone::KeepLength(size_t i, float restLen) {
    Particle& p = m_Particles[i];
    glm::vec3 dd = m_Particles[static_cast<size_t>(p.m_ParentIndex)].m_Position - p.m_Position;
    float len = glm::length(dd);
    // Corrects both ways. With restLen 1, a length of 2 moves the particle half the gap towards
    // its parent, and a length of 0.5 pushes it away by the whole gap. Coinciding points have no
    // direction and stay.
    if (len > 0.0f) p.m_Position += dd * ((len - restLen) / len);
}

void SwayBone::FreezeOnAxis(size_t i) {
    static const glm::vec3 kAxes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    if (m_FreezeAxis == FreezeAxis::None) return;
    Particle& p = m_Particles[i];
    const size_t parent = static_cast<size_t>(p.m_ParentIndex);
    // X is 1, so the enumeration value less one is the index; None has already returned.
    glm::vec3 normal = BoneRotation(parent) * kAxes[static_cast<int>(m_FreezeAxis) - 1];
    const glm::vec3& origin = m_Particles[parent].m_Position;
    p.m_Position -= normal * glm::dot(p.m_Position - origin, normal);
}

void SwayBone::UpdateParticles2() {
    // Starts at 1 because the root particle has no parent to be held to. The length is restored
    // last, so the segments keep it at the end of the step. That correction runs along the line to
    // the parent: it stays in the frozen plane but can shift a particle that a collider has just
    // placed.
    for (size_t i = 1; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        const float restLen = RestLength(i);
        KeepShape(i, true);
        const float radius = p.m_Radius * m_ObjectScale;
        for (SwayBoneColliderBase* c : m_stepColliders) c->Collide(p.m_Position, radius);
        FreezeOnAxis(i);
        KeepLength(i, restLen);
    }
}

void SwayBone::SkipUpdateParticles() {
    for (size_t i = 0; i < m_Particles.size(); ++i) {
        Particle& p = m_Particles[i];
        if (p.m_ParentIndex < 0) {
            p.m_PrevPosition = p.m_Position;
            p.m_Position = BonePosition(i);
            continue;
        }
        // Moving both positions keeps the velocity for the next real step. The whole object
        // movement is applied, whatever m_Inert says.
        p.m_PrevPosition += m_ObjectMove;
        p.m_Position += m_ObjectMove;
        // The elastic pull is a per-step amount, so it is left out here; only the stiffness limit
        // and the length are enforced.
        KeepShape(i, false);
        KeepLength(i, RestLength(i));
    }
}

void SwayBone::ApplyParticlesToTransforms() {
    // A bone's frame is carried down from its parent's only when something
    // reads it: most bones are turned right after they are moved, and the
    // turn makes the frame again anyway.
    m_stale.assign(m_Particles.size(), 0);
    // Each particle first turns its parent's bone towards itself and then places its own. The
    // parent's own position was settled in an earlier round.
    for (size_t i = 1; i < m_Particles.size(); ++i) {
        const Particle& p = m_Particles[i];
        const size_t parent = static_cast<size_t>(p.m_ParentIndex);
        const Particle& p0 = m_Particles[parent];
        host::Transform& b0 = p0.m_Transform->transform();
        // A bone with several children cannot point at all of them, so it keeps its rotation and
        // only the children's positions follow.
        if (b0.ChildCount() <= 1) {
            glm::vec3 v = BoneRotation(parent) * LocalRest(p);
            // FromTo gives a turn in world space, so it is multiplied on the left of the bone's
            // present rotation.
            glm::quat rotation = FromTo(v, p.m_Position - p0.m_Position) * BoneRotation(parent);
            const bool root = p0.m_ParentIndex < 0;
            const size_t above = root ? 0 : static_cast<size_t>(p0.m_ParentIndex);
            // The cache does not hold the rotation above a bone that hangs elsewhere, so the
            // host's world setter is used and the result read back.
            if (!root && !m_carried[parent]) {
                b0.SetRotation(rotation);
                m_boneWorld[parent] = BoneFrame::Of(b0.LocalToWorld());
                m_boneRotation[parent] = b0.Rotation();
                m_stale[parent] = 0;
            } else {
                const glm::quat& aboveRotation = root ? m_rootParentRotation : BoneRotation(above);
                // Removing the rotation above gives the local one. A result that is not finite is
                // dropped, and the frames below are built from what the bone really holds.
                if (glm::quat local = glm::inverse(aboveRotation) * rotation; Finite(local))
                    b0.localRotation = local;
                m_boneWorld[parent] = (root ? m_rootParentWorld : FreshFrame(above)).Child(b0);
                m_boneRotation[parent] = aboveRotation * b0.localRotation;
                m_stale[parent] = 0;
            }
        }
        if (p.m_Transform) WriteBack(i);
    }
}

// Climbs through stale ancestors and remakes their frames on the way back. It ends at the root at
// the latest, which is never marked stale because WriteBack is not called for particle 0.
const SwayBone::BoneFrame& SwayBone::FreshFrame(size_t i) {
    if (m_stale[i]) {
        const Particle& p = m_Particles[i];
        m_boneWorld[i] = FreshFrame(static_cast<size_t>(p.m_ParentIndex)).Child(p.m_Transform->transform());
        m_stale[i] = 0;
    }
    return m_boneWorld[i];
}

// Puts the bone of particle i at its particle. A position that cannot be
// expressed in the parent's space (a parent scaled to nothing) leaves the
// bone where it is.
void SwayBone::WriteBack(size_t i) {
    const Particle& p = m_Particles[i];
    host::Transform& t = p.m_Transform->transform();
    if (!m_carried[i]) {
        if (Finite(p.m_Position)) t.SetPosition(p.m_Position);
        m_boneWorld[i] = BoneFrame::Of(t.LocalToWorld());
        m_boneRotation[i] = t.Rotation();
        return;
    }
    const size_t parent = static_cast<size_t>(p.m_ParentIndex);
    const BoneFrame& frame = FreshFrame(parent);
    // Solves position = basis * local + origin for local. It needs the parent's new frame; the one
    // from before its turn would put the bone in the wrong place.
    glm::vec3 local = glm::inverse(frame.basis) * (p.m_Position - frame.origin);
    if (Finite(local)) t.localPosition = local;
    // Rotations are read without a staleness check, so this one has to be current at once, while
    // the frame may wait.
    m_boneRotation[i] = BoneRotation(parent) * t.localRotation;
    m_stale[i] = 1;
}

// ---------------------------------------------------------------- drawing

void SwayBone::OnDrawDebug() {
    if (!HasRoot()) return;
    host::DebugDraw::SetColor(glm::vec4(1.0f));
    for (const Particle& p : m_Particles) {
        if (p.m_ParentIndex >= 0)
            host::DebugDraw::DrawLine(p.m_Position,
                                      m_Particles[static_cast<size_t>(p.m_ParentIndex)].m_Position);
        // The scaled radius is the one the collision step uses.
        if (p.m_Radius > 0.0f) host::DebugDraw::DrawWireSphere(p.m_Position, p.m_Radius * m_ObjectScale);
    }
    // Disabled colliders are drawn too, although the step ignores them.
    for (const auto& c : m_Colliders)
        if (c && !c->IsDestroyed()) c->DrawCollider();
}

// ------------------------------------------------------------- templates

namespace {

void CurveField(const nlohmann::json& fields, const char* key, host::AnimationCurve& curve) {
    auto it = fields.find(key);
    // Null keeps the present curve, unlike an object reference, where null clears.
    if (it != fields.end() && !it->is_null()) curve = host::AnimationCurve::FromJson(*it, key);
}

}  // namespace

void SwayBone::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    using host::FloatField;
    using rigfields::EnumField;
    using rigfields::ObjectRef;
    using rigfields::ObjectRefs;
    namespace sf = host::shapefields;
    // Present values serve as fallbacks, so an absent key changes nothing. Numbers are stored
    // unclamped; UpdateParameters limits the per-particle values.
    m_Root = ObjectRef(fields, "m_Root", context, m_Root);
    m_UpdateRate = FloatField(fields, "m_UpdateRate", m_UpdateRate);
    // The last argument is the highest number of the enumeration and must grow with it.
    m_UpdateMode = EnumField(fields, "m_UpdateMode", m_UpdateMode, 2);
    m_Damping = FloatField(fields, "m_Damping", m_Damping);
    CurveField(fields, "m_DampingDistrib", m_DampingDistrib);
    m_Elasticity = FloatField(fields, "m_Elasticity", m_Elasticity);
    CurveField(fields, "m_ElasticityDistrib", m_ElasticityDistrib);
    m_Stiffness = FloatField(fields, "m_Stiffness", m_Stiffness);
    CurveField(fields, "m_StiffnessDistrib", m_StiffnessDistrib);
    m_Inert = FloatField(fields, "m_Inert", m_Inert);
    CurveField(fields, "m_InertDistrib", m_InertDistrib);
    m_Radius = FloatField(fields, "m_Radius", m_Radius);
    CurveField(fields, "m_RadiusDistrib", m_RadiusDistrib);
    m_EndLength = FloatField(fields, "m_EndLength", m_EndLength);
    m_EndOffset = sf::Vec3(fields, "m_EndOffset", m_EndOffset);
    m_Gravity = sf::Vec3(fields, "m_Gravity", m_Gravity);
    m_Force = sf::Vec3(fields, "m_Force", m_Force);
    // The test for the key keeps the present list when it is absent. Collider objects wait in
    // m_colliderObjects until ResolveReferences.
    if (fields.contains("m_Colliders")) m_colliderObjects = ObjectRefs(fields, "m_Colliders", context);
    if (fields.contains("m_Exclusions")) m_Exclusions = ObjectRefs(fields, "m_Exclusions", context);
    m_FreezeAxis = EnumField(fields, "m_FreezeAxis", m_FreezeAxis, 3);
    m_DistantDisable = sf::Bool(fields, "m_DistantDisable", m_DistantDisable);
    m_ReferenceObject = ObjectRef(fields, "m_ReferenceObject", context, m_ReferenceObject);
    m_DistanceToObject = FloatField(fields, "m_DistanceToObject", m_DistanceToObject);
    m_Weight = FloatField(fields, "m_Weight", m_Weight);
    m_parentObject = ObjectRef(fields, "parentDyanmicBone", context, m_parentObject);
}

// std::exchange empties the pending references, so a second call adds no collider twice. Null
// objects become null colliders, which the loops over m_Colliders skip.
void SwayBone::ResolveReferences() {
    // The other components of the tree exist only once it is built.
    for (const auto& object : std::exchange(m_colliderObjects, {}))
        m_Colliders.push_back(object ? object->GetComponent<SwayBoneColliderBase>() : nullptr);
    if (auto object = std::exchange(m_parentObject, nullptr))
        parentDyanmicBone = object->GetComponent<SwayBone>();
}

}  // namespace LMPhysics
