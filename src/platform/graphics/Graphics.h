#pragma once
#include <memory>

#include "platform/graphics/RenderTexture.h"
#include "platform/host/Asset.h"
#include "platform/host/Device.h"

namespace host {

class Material;

// Drawing and reading that goes through the device: copies between
// textures (recorded in the frame's render log; a later renderer gives them
// pixels) and read-back of the active target into pictures.
class Graphics {
public:
    // A null destination is the screen; a null material the plain copy.
    // `pass` -1 runs every pass of the material.
    static void Blit(const std::shared_ptr<RenderTexture>& source,
                     const std::shared_ptr<RenderTexture>& destination, const Material* material = nullptr,
                     int pass = -1);
    static void Blit(const std::shared_ptr<Texture>& source,
                     const std::shared_ptr<RenderTexture>& destination, const Material* material = nullptr,
                     int pass = -1);

    // Copies `rect` of the active target into `picture` with its lower left
    // corner at (x, y); not uploaded. Throws std::out_of_range (rect outside
    // the target or the picture) or std::logic_error (no active target)
    // and leaves the picture as it was.
    static void ReadPixels(Texture& picture, const Rect& rect, int x, int y);

    // Clears the active target; with none (the screen) nothing is kept.
    static void ClearRenderTarget(bool clearDepth, bool clearColor, const glm::vec4& color,
                                  float depth = 1.0f);

    // Renders draw back faces in place of front faces while set (mirrored
    // views); each render records it.
    static bool InvertCulling();
    static void SetInvertCulling(bool invert);
};

}  // namespace host
