#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/RenderLog.h"

namespace host {

class Camera;
class RenderTexture;
class Shader;

// One camera's picture on the CPU: the clear its clear mode asks, then the
// renderers of the render in their drawing order (queue, then sorting
// order, then front to back up to queue 2,500 and back to front above).
//
// Shading goes by shader name:
// - "Unlit/Transparent Colored" and its clip variants "... 1", "... 2" and
//   "... 3" (the UI's draw calls): main texture x vertex colour x "_Color",
//   alpha-blended, both faces, depth tested but not written. Variant n
//   keeps only the pixels inside each of its n clip rectangles, the
//   material vectors "_ClipRange0" .. "_ClipRange<n-1>". A rectangle is
//   (ox, oy, sx, sy) over the mesh's own positions p: the pixel is kept
//   where |p.x * sx + ox| <= 1 and |p.y * sy + oy| <= 1, i.e. for a
//   rectangle of centre c and half size h, (-c.x / h.x, -c.y / h.y,
//   1 / h.x, 1 / h.y). A zero scale keeps nothing.
// - Every other shader: main texture x "_Color" x vertex colour; opaque
//   with depth test and write up to queue 2,500, alpha-blended above;
//   back faces culled.
// Without a "_Color" the colour is white, without a "_MainTex" the texture
// is white. Texture coordinates take "_MainTex_ST".
class RasterScene {
public:
    // `viewport` is in pixels of `target`. The depth buffer is
    // `depthTarget`'s when it has one of the same size, else `target`'s,
    // else there is none (nothing is depth tested).
    static void Render(const Camera& camera, RenderTexture& target, const glm::ivec4& viewport,
                       RenderTexture* depthTarget, const std::vector<RenderLogEntry::Drawn>& drawn,
                       const Shader* replacement);
};

}  // namespace host
