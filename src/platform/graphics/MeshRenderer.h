#pragma once
#include "platform/graphics/Renderer.h"

namespace host {

// Shows the mesh of the object's MeshFilter with its materials.
class MeshRenderer : public Renderer {
protected:
    host::Bounds LocalBoundsForWorld() const override;
};

}  // namespace host
