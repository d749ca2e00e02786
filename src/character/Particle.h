#pragma once
#include <cstdint>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/host/SceneObject.h"

namespace LMPhysics {

// One bone of a chain as a point mass, or an end point past a leaf bone
// (then without a bone of its own).
class Particle {
public:
    std::shared_ptr<host::SceneObject> m_Transform;
    int32_t m_ParentIndex = -1;
    float m_Damping = 0.0f;
    float m_Elasticity = 0.0f;
    float m_Stiffness = 0.0f;
    float m_Inert = 0.0f;
    float m_Radius = 0.0f;
    float m_BoneLength = 0.0f;
    glm::vec3 m_Position{0.0f};
    glm::vec3 m_PrevPosition{0.0f};
    glm::vec3 m_EndOffset{0.0f};
    glm::vec3 m_InitLocalPosition{0.0f};
    glm::quat m_InitLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Kept for the cloth built on the chains: links set after the particles
    // are made, never owning.
    glm::vec3 acc{0.0f};
    glm::vec3 lastPos{0.0f};
    Particle* neighbour = nullptr;
    Particle* child = nullptr;
    int32_t idx = 0;
};

}  // namespace LMPhysics
