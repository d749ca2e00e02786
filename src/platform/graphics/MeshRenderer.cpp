/*
 * Gives the renderer the bounds of the mesh in the object's MeshFilter, or default bounds when
 * there is no filter or no mesh.
 */
#include "platform/graphics/MeshRenderer.h"

#include "platform/graphics/MeshFilter.h"

namespace host {

host::Bounds MeshRenderer::LocalBoundsForWorld() const {
    auto filter = GetComponent<MeshFilter>();
    return filter && filter->SharedMesh() ? filter->SharedMesh()->GetBounds() : host::Bounds{};
}

}  // namespace host
