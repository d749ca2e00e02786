#pragma once
#include "character/Particle.h"

namespace LMPhysics {

// A spring between particles of neighbouring chains of a cloth, pulling both
// ends back towards the distance they had when the link was made. The
// particles belong to the cloth's particle list, which outlives its links.
class LMLinks {
public:
    LMLinks(Particle* _p1, Particle* _p2, float _stiff);

    // Moves each end by half the relative stretch times the stiffness along
    // their offset. A link without a rest length (coincident particles, or
    // a single chain paired with itself) has no stretch ratio and is left.
    void Resolve();

    Particle* p1;
    Particle* p2;
    float originLength;
    float stiff;
};

}  // namespace LMPhysics
