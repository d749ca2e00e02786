#pragma once
#include "platform/graphics/Renderer.h"

namespace host {

// Draws a particle system's particles (material, sorting); it covers no
// space, since nothing is emitted.
class ParticleRenderer : public Renderer {
protected:
    host::Bounds LocalBoundsForWorld() const override { return {}; }
};

}  // namespace host
