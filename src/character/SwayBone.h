#pragma once
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "character/Particle.h"
#include "character/SwayBoneColliderBase.h"
#include "platform/animation/AnimationCurve.h"
#include "platform/host/Component.h"
#include "platform/host/DebugDraw.h"

namespace LMPhysics {

// Makes a hierarchy of bones below `m_Root` swing like springs after the
// host's animation has posed them: each bone is a particle that is
// integrated, pulled back to its animated pose, kept at its length, pushed
// out of colliders and written back into the bones. At most one step runs
// per frame. A chain with `parentDyanmicBone` is driven by that chain right
// after the parent's own step. `UpdateParticles2` is the constraint step a
// derived chain may replace.
class SwayBone : public host::Component, public host::DebugDrawTarget {
public:
    enum class UpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };
    enum class FreezeAxis { None = 0, X = 1, Y = 2, Z = 3 };

    std::shared_ptr<host::SceneObject> m_Root;
    float m_UpdateRate = 60.0f;
    UpdateMode m_UpdateMode = UpdateMode::Normal;
    float m_Damping = 0.1f;
    host::AnimationCurve m_DampingDistrib;
    float m_Elasticity = 0.1f;
    host::AnimationCurve m_ElasticityDistrib;
    float m_Stiffness = 0.1f;
    host::AnimationCurve m_StiffnessDistrib;
    float m_Inert = 0.0f;
    host::AnimationCurve m_InertDistrib;
    float m_Radius = 0.0f;
    host::AnimationCurve m_RadiusDistrib;
    float m_EndLength = 0.0f;
    glm::vec3 m_EndOffset{0.0f};
    glm::vec3 m_Gravity{0.0f};
    glm::vec3 m_Force{0.0f};
    std::vector<std::shared_ptr<SwayBoneColliderBase>> m_Colliders;
    std::vector<std::shared_ptr<host::SceneObject>> m_Exclusions;
    FreezeAxis m_FreezeAxis = FreezeAxis::None;
    bool m_DistantDisable = false;
    std::shared_ptr<host::SceneObject> m_ReferenceObject;
    float m_DistanceToObject = 20.0f;
    glm::vec3 m_LocalGravity{0.0f};
    glm::vec3 m_ObjectMove{0.0f};
    glm::vec3 m_ObjectPrevPosition{0.0f};
    float m_BoneTotalLength = 0.0f;
    float m_ObjectScale = 1.0f;
    float m_Time = 0.0f;
    float m_Weight = 1.0f;
    bool m_DistantDisabled = false;
    // Not owned: chains may name each other (or themselves) as parent.
    std::weak_ptr<SwayBone> parentDyanmicBone;
    // Chains that named this one as parent, while enabled, in the order
    // they registered.
    std::vector<std::weak_ptr<SwayBone>> childBoneList;
    std::vector<Particle> m_Particles;

    void SetupParticles();
    void UpdateParameters();
    void SetWeight(float w);
    float GetWeight() const { return m_Weight; }
    void AddChildSwayBone(const std::shared_ptr<SwayBone>& bone);
    void RemoveChildDyanmicBone(const SwayBone* bone);
    void LateUpdateCalledFromParent();
    // Tools call it after editing the fields: clamps them and, once the
    // chain has started, sets it up again from the rest pose.
    virtual void OnValidate();

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFixedUpdate() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnDrawDebug() override;

protected:
    // The constraint step: rest shape, colliders, freeze plane, length.
    virtual void UpdateParticles2();

    void AppendParticles(host::SceneObject* b, int parentIndex, float boneLength);
    void InitTransforms();
    void Prepare();
    void RunFrameWork();
    void CheckDistance();
    void UpdateSwayBones(float t);
    void UpdateParticles1();
    void SkipUpdateParticles();
    void ApplyParticlesToTransforms();
    void ResetParticlesPosition();

    // A bone's world placement as an affine map: the basis columns carry
    // rotation and scale.
    struct BoneFrame {
        glm::mat3 basis{1.0f};
        glm::vec3 origin{0.0f};
        glm::vec3 Point(const glm::vec3& local) const { return basis * local + origin; }
        glm::vec3 Vector(const glm::vec3& local) const { return basis * local; }
        static BoneFrame Of(const glm::mat4& m) { return {glm::mat3(m), glm::vec3(m[3])}; }
        // The frame of a child that `t` places below this one.
        BoneFrame Child(const host::Transform& t) const {
            glm::mat3 local = glm::mat3_cast(t.localRotation);
            local[0] *= t.localScale.x;
            local[1] *= t.localScale.y;
            local[2] *= t.localScale.z;
            return {basis * local, basis * t.localPosition + origin};
        }
    };

    // The bones' world placement for one step, carried down the chain from
    // the root so that no particle query walks the hierarchy again. False
    // (and nothing refreshed) when the root or a bone has been destroyed.
    bool RefreshBoneMatrices();
    const BoneFrame& BoneMatrix(size_t i) const { return m_boneWorld[i]; }
    const glm::quat& BoneRotation(size_t i) const { return m_boneRotation[i]; }
    const glm::vec3& BonePosition(size_t i) const { return m_boneWorld[i].origin; }
    // The local position a particle keeps in its parent bone: the bone's
    // local position, or the end offset of an end particle.
    glm::vec3 LocalRest(const Particle& p) const;
    // The keep-shape rule for the particle at i (parent p0): the pull
    // towards the rest position when `pull`, then the stiffness limit.
    void KeepShape(size_t i, bool pull);
    void KeepLength(size_t i, float restLen);
    // Projects particle i onto the plane through its parent across the
    // frozen axis of the parent's bone; nothing without a frozen axis.
    void FreezeOnAxis(size_t i);
    float RestLength(size_t i) const;
    // Colliders usable this step: alive and enabled.
    const std::vector<SwayBoneColliderBase*>& StepColliders() const { return m_stepColliders; }

private:
    bool Stopped() const { return m_DistantDisable && m_DistantDisabled; }
    bool HasRoot() const { return m_Root && !m_Root->IsDestroyed(); }
    // The parent chain while it exists.
    std::shared_ptr<SwayBone> ParentChain() const;
    void ResolveReferences();
    void WriteBack(size_t i);
    // The frame of particle i's bone as it stands now during the write-back.
    const BoneFrame& FreshFrame(size_t i);

    std::vector<BoneFrame> m_boneWorld;
    std::vector<glm::quat> m_boneRotation;
    // Whether a bone's hierarchy parent is still its parent particle's bone,
    // so its placement can be carried down.
    std::vector<char> m_carried;
    glm::quat m_rootParentRotation{1.0f, 0.0f, 0.0f, 0.0f};
    BoneFrame m_rootParentWorld;
    // While the bones are written back: whether a bone's frame still has to
    // be carried down from its parent's new one.
    std::vector<char> m_stale;
    std::vector<SwayBoneColliderBase*> m_stepColliders;
    // Object references read from a template, resolved once the whole tree
    // has its components.
    std::vector<std::shared_ptr<host::SceneObject>> m_colliderObjects;
    std::shared_ptr<host::SceneObject> m_parentObject;
};

}  // namespace LMPhysics
