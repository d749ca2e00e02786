/*
 * Clears render textures and copies pictures into them at any scale, passing colours through
 * Quantize unless the target's format keeps floats. A copy first works out which two source texels
 * each destination column and row blends, then runs one loop for float or byte storage; a source
 * with neither is painted in one fixed colour. A single process-wide state holds the counters, the
 * screen target and the ids already warned about, until Reset.
 */
#include "platform/graphics/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "platform/graphics/RasterSource.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Host.h"

namespace host {

namespace {

struct RasterState {
    RasterCounts counts;
    std::shared_ptr<RenderTexture> screen;
    std::set<int> warnedUnreadable;
};

RasterState& State() {
    static RasterState state;
    return state;
}

// One column (or row) of a scaled copy: the two texels it reads and the
// weight of the second.
struct Tap {
    int first;
    int second;
    float weight;
};

// Lines up texel centres and blends the two nearest. Shrinking 4 to 2, column 0 sits at 0.5 * 2 -
// 0.5 = 0.5, so texels 0 and 1 count half each. Growing 2 to 4, column 0 sits at -0.25 and both
// texels clamp to 0, so the edge repeats. Equal sizes give weight 0 throughout. `source` must be
// at least 1, or the clamp range is inverted.
std::vector<Tap> Taps(int destination, int source) {
    std::vector<Tap> taps(static_cast<size_t>(destination));
    const float scale = static_cast<float>(source) / static_cast<float>(destination);
    for (int i = 0; i < destination; ++i) {
        const float g = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const float l = std::floor(g);
        const int c = static_cast<int>(l);
        taps[static_cast<size_t>(i)] = {std::clamp(c, 0, source - 1), std::clamp(c + 1, 0, source - 1),
                                        g - l};
    }
    return taps;
}

// Scales bytes to the range 0 to 1, so 51 becomes about 0.2. Pixels of other than 4 bytes count as
// opaque, and `bpp` must be at least 3, since three bytes are read.
glm::vec4 ByteTexel(const uint8_t* row, int x, int bpp) {
    const uint8_t* p = row + static_cast<size_t>(x) * static_cast<size_t>(bpp);
    constexpr float k = 1.0f / 255.0f;
    return {p[0] * k, p[1] * k, p[2] * k, bpp == 4 ? p[3] * k : 1.0f};
}

// The copy's inner loops for one kind of storage; `Row(y)` and `Texel(row,
// x)` read it without a branch per texel.
template <class RowOf, class TexelOf>
void CopyRows(const std::vector<Tap>& columns, const std::vector<Tap>& rows, glm::vec4* out, int width,
              bool quantize, RowOf&& rowOf, TexelOf&& texel) {
    for (size_t y = 0; y < rows.size(); ++y) {
        const Tap& r = rows[y];
        const auto bottom = rowOf(r.first);
        const auto top = rowOf(r.second);
        glm::vec4* line = out + y * static_cast<size_t>(width);
        for (size_t x = 0; x < columns.size(); ++x) {
            const Tap& c = columns[x];
            glm::vec4 color;
            // Taken throughout when the sizes match, so texels pass through exactly. Blending
            // would also read the neighbour, and an infinite float there times 0 gives NaN.
            if (c.weight == 0.0f && r.weight == 0.0f) {
                color = texel(bottom, c.first);
            } else {
                const glm::vec4 b =
                    texel(bottom, c.first) * (1.0f - c.weight) + texel(bottom, c.second) * c.weight;
                const glm::vec4 t = texel(top, c.first) * (1.0f - c.weight) + texel(top, c.second) * c.weight;
                color = b * (1.0f - r.weight) + t * r.weight;
            }
            line[x] = quantize ? Raster::Quantize(color) : color;
        }
    }
}

}  // namespace

RasterCounts& Raster::Counts() {
    return State().counts;
}

void Raster::Reset() {
    // Assigns into the same object, so a reference from Counts() stays valid.
    State() = RasterState{};
}

bool Raster::ScreenPixels() {
    const Host* current = Host::CurrentOrNull();
    return current && current->Settings().screenPixels;
}

std::shared_ptr<RenderTexture> Raster::Screen() {
    auto& screen = State().screen;
    // A name before :: is looked up as a type or namespace, so this finds Screen and not the
    // method itself. Sides are kept from 1 to kMaxSide.
    const int width = std::max(1, std::min(Screen::Width(), Texture::kMaxSide));
    const int height = std::max(1, std::min(Screen::Height(), Texture::kMaxSide));
    if (!screen || screen->IsDestroyed()) {
        screen = std::make_shared<RenderTexture>(width, height, 24);
        screen->SetName("screen");
    }
    // Runs on each call, so the kept target follows a change of screen size.
    screen->SetSize(width, height);
    screen->Colors();
    return screen;
}

bool Raster::KeepsFloats(const RenderTexture& target) {
    switch (target.Format()) {
        case RenderTextureFormat::ARGBHalf:
        case RenderTextureFormat::DefaultHDR:
        case RenderTextureFormat::RHalf:
            return true;
        default:
            return false;
    }
}

void Raster::QuantizeAll(RenderTexture& target) {
    if (KeepsFloats(target)) return;
    for (auto& c : target.Colors()) c = Quantize(c);
}

void Raster::Clear(RenderTexture& target, const glm::ivec4& viewport, bool clearDepth, bool clearColor,
                   const glm::vec4& color, float depth) {
    auto& colors = target.Colors();
    auto& depths = target.Depths();
    // Cuts the viewport (x, y, width, height) to the target. On a target 100 wide, x = -10 with
    // width 50 gives columns 0 to 39, and x = 120 gives an empty range at 100. The end is never
    // below the start, so the unsigned pixel count below cannot wrap.
    const int x0 = std::clamp(viewport.x, 0, target.Width()), y0 = std::clamp(viewport.y, 0, target.Height());
    const int x1 = std::clamp(viewport.x + viewport.z, x0, target.Width());
    const int y1 = std::clamp(viewport.y + viewport.w, y0, target.Height());
    const glm::vec4 kept = KeepsFloats(target) ? color : Quantize(color);
    const auto width = static_cast<size_t>(target.Width());
    for (int y = y0; y < y1; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        if (clearColor)
            std::fill(colors.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x0)),
                      colors.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x1)), kept);
        if (clearDepth && !depths.empty())
            std::fill(depths.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x0)),
                      depths.begin() + static_cast<std::ptrdiff_t>(row + static_cast<size_t>(x1)), depth);
    }
    if (clearColor) Counts().pixelsWritten += static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
}

void Raster::Copy(const RasterSource& source, RenderTexture& destination) {
    auto& colors = destination.Colors();
    const int width = destination.Width(), height = destination.Height();
    const auto columns = Taps(width, source.Width());
    const auto rows = Taps(height, source.Height());
    const bool quantize = !KeepsFloats(destination);
    // Reading what is being written would smear the copy: go through a copy.
    std::vector<glm::vec4> snapshot;
    const bool inPlace = source.Storage() == static_cast<const void*>(colors.data());
    if (inPlace) snapshot = colors;
    // A non-null first row picks the kind of storage. Float rows are taken to lie end to end,
    // Width() texels apart, which also lets the snapshot stand in for them.
    if (source.FloatRow(0)) {
        const glm::vec4* base = inPlace ? snapshot.data() : source.FloatRow(0);
        const auto stride = static_cast<size_t>(source.Width());
        CopyRows(
            columns, rows, colors.data(), width, quantize,
            [&](int y) { return base + static_cast<size_t>(y) * stride; },
            [](const glm::vec4* row, int x) { return row[x]; });
    } else if (source.ByteRow(0)) {
        const int bpp = source.BytesPerPixel();
        CopyRows(
            columns, rows, colors.data(), width, quantize, [&](int y) { return source.ByteRow(y); },
            [bpp](const uint8_t* row, int x) { return ByteTexel(row, x, bpp); });
    } else {
        // A source with neither kind of row still fills the whole target, and its pixels are
        // counted below.
        std::fill(colors.begin(), colors.end(), RasterSource::kUnreadable);
    }
    Counts().pixelsWritten += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
}

void Raster::WarnUnreadable(int instanceId, const std::string& name) {
    // Warns once per id until Reset. The id is noted before the host is looked up, so a call with
    // no host uses up the warning.
    if (!State().warnedUnreadable.insert(instanceId).second) return;
    if (Host* current = Host::CurrentOrNull())
        current->Log(LogType::Warning, "The picture '" + name +
                                           "' cannot be sampled (destroyed, or a format the raster does not "
                                           "read); it is drawn as opaque magenta.");
}

}  // namespace host
