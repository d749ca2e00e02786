#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/RenderTexture.h"
#include "platform/host/Asset.h"
#include "platform/host/Device.h"

namespace host {

class Material;
class RasterSource;

// The CPU form of a shader's passes for blits: reads `source` (what the
// material's "_MainTex" would be), writes `destination` (the screen's
// target for a blit to the screen) with what `material` and `pass` (-1:
// every pass) ask. The destination's 8-bit formats round what it wrote
// afterwards.
using BlitPass = std::function<void(const RasterSource& source, RenderTexture& destination,
                                    const Material& material, int pass)>;

// Drawing and reading that goes through the device: copies between
// textures, recorded in the frame's render log and drawn by the CPU raster,
// and read-back of the active target into pictures.
class Graphics {
public:
    // A null destination is the screen. A null material is the plain copy:
    // scaled, bilinear, clamped. With a material the registered pass of its
    // shader draws; a shader without one is warned of once per name and
    // leaves the destination as it was. `pass` -1 runs every pass of the
    // material.
    static void Blit(const std::shared_ptr<RenderTexture>& source,
                     const std::shared_ptr<RenderTexture>& destination, const Material* material = nullptr,
                     int pass = -1);
    static void Blit(const std::shared_ptr<Texture>& source,
                     const std::shared_ptr<RenderTexture>& destination, const Material* material = nullptr,
                     int pass = -1);

    // Makes `pass` the CPU form of every shader of that declared name
    // (replacing an earlier one); the code that uses a shader registers it.
    static void RegisterPass(const std::string& shaderName, BlitPass pass);
    // Forgets which shaders were warned of (a new host).
    static void ResetWarnings();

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
