/*
 * Builds a cone from its apex, axis, angle and length.
 */
#include "character/LMCone.h"

#include "character/RigVector.h"

namespace LMPhysics {

LMCone::LMCone(const glm::vec3& _V, const glm::vec3& _A, float _theta, float _length)
    : V(_V), A(unit(_A)), theta(_theta), length(_length) {}

}  // namespace LMPhysics
