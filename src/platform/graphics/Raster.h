#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace host {

class RenderTexture;
class RasterSource;

// What the CPU raster has done since the host was installed; tests and the
// benchmark read it, the screen-pixels check relies on it staying put.
struct RasterCounts {
    uint64_t pixelsWritten = 0;
    uint64_t trianglesDrawn = 0;
    uint64_t rendersRasterised = 0;
};

// The shared state and the whole-target operations of the CPU raster that
// gives renders, blits and read-backs their pixels: single-threaded and
// deterministic, so one scene gives the same bytes every time.
class Raster {
public:
    static RasterCounts& Counts();
    // Counts zero, the screen's pixels and the warnings forgotten (a new host).
    static void Reset();

    // Whether cameras that render to the screen are drawn although no image
    // hook reads them: the current host's "screen pixels" setting.
    static bool ScreenPixels();
    // The screen as a target of the screen's size (24 depth bits), made on
    // first use and resized with the screen.
    static std::shared_ptr<RenderTexture> Screen();

    // The colour as `target` keeps it: 8-bit formats round to 1/255 and
    // clamp to [0, 1]; the half-float and HDR formats keep the float.
    static bool KeepsFloats(const RenderTexture& target);
    static glm::vec4 Quantize(const glm::vec4& color) {
        // Truncation rounds here: the value is never below 0.5. NaN keeps 0.
        const auto byte = [](float c) {
            const float k = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
            return static_cast<float>(static_cast<int>(k * 255.0f + 0.5f)) * (1.0f / 255.0f);
        };
        return {byte(color.r), byte(color.g), byte(color.b), byte(color.a)};
    }
    // Every texel of `target` as its format keeps it; after a pass that
    // wrote floats freely.
    static void QuantizeAll(RenderTexture& target);

    // Colour and/or depth of the pixels inside `viewport` (x, y, width,
    // height in pixels, cut to the target).
    static void Clear(RenderTexture& target, const glm::ivec4& viewport, bool clearDepth, bool clearColor,
                      const glm::vec4& color, float depth = 1.0f);
    // A scaled copy over the whole destination, bilinear and clamped,
    // whatever the source's own filter. The source may be the destination.
    static void Copy(const RasterSource& source, RenderTexture& destination);

    // Warns once per picture that the sampler cannot read it.
    static void WarnUnreadable(int instanceId, const std::string& name);
};

}  // namespace host
