#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/Raster.h"

namespace host {

// A vertex after the vertex stage: clip-space position and what the pixels
// interpolate.
struct RasterVertex {
    glm::vec4 clip{0.0f};
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};
    // The mesh's own position, which clip rectangles are measured in.
    glm::vec2 local{0.0f};
};

// What a pixel receives, perspective-correct.
struct RasterFragment {
    glm::vec2 uv;
    glm::vec4 color;
    glm::vec2 local;
};

enum class RasterBlend { Opaque, Alpha };
// Front faces turn clockwise on the screen (y up).
enum class RasterCull { Off, Back, Front };

// Where and how triangles land. `depths` may be null (no depth buffer: no
// test, no write).
struct RasterPipeline {
    glm::vec4* colors = nullptr;
    float* depths = nullptr;
    int width = 0;
    int height = 0;
    glm::ivec4 viewport{0};
    bool depthTest = true;
    bool depthWrite = true;
    RasterBlend blend = RasterBlend::Opaque;
    RasterCull cull = RasterCull::Back;
    bool quantize = true;
};

// Triangles into a target: clipped to the view volume, pixel centres at
// half-integers, shared edges owned by one side (top-left rule) so two
// triangles of a blended quad never blend the seam twice. The shading is a
// template argument: `bool shade(const RasterFragment&, glm::vec4& out)`,
// false discards; nothing virtual or allocated per pixel.
class TriangleRaster {
public:
    template <class Shade>
    static void Draw(const RasterPipeline& p, const RasterVertex* vertices, size_t vertexCount,
                     const int* indices, size_t indexCount, Shade& shade) {
        for (size_t t = 0; t + 2 < indexCount; t += 3) {
            const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
            if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= vertexCount ||
                static_cast<size_t>(b) >= vertexCount || static_cast<size_t>(c) >= vertexCount)
                continue;
            DrawOne(p, vertices[a], vertices[b], vertices[c], shade);
        }
    }

private:
    static constexpr int kMaxClipped = 9;

    static float Plane(const glm::vec4& c, int plane) {
        switch (plane) {
            case 0:
                return c.w + c.x;
            case 1:
                return c.w - c.x;
            case 2:
                return c.w + c.y;
            case 3:
                return c.w - c.y;
            case 4:
                return c.w + c.z;
            default:
                return c.w - c.z;
        }
    }

    static RasterVertex Lerp(const RasterVertex& a, const RasterVertex& b, float t) {
        return {a.clip + (b.clip - a.clip) * t, a.uv + (b.uv - a.uv) * t, a.color + (b.color - a.color) * t,
                a.local + (b.local - a.local) * t};
    }

    static bool Inside(const glm::vec4& c) {
        return c.w > 0.0f && std::fabs(c.x) <= c.w && std::fabs(c.y) <= c.w && std::fabs(c.z) <= c.w;
    }

    template <class Shade>
    static void DrawOne(const RasterPipeline& p, const RasterVertex& a, const RasterVertex& b,
                        const RasterVertex& c, Shade& shade) {
        if (Inside(a.clip) && Inside(b.clip) && Inside(c.clip)) {
            Fill(p, a, b, c, shade);
            return;
        }
        RasterVertex polygon[kMaxClipped], next[kMaxClipped];
        int count = 3;
        polygon[0] = a;
        polygon[1] = b;
        polygon[2] = c;
        for (int plane = 0; plane < 6 && count > 0; ++plane) {
            int out = 0;
            for (int i = 0; i < count; ++i) {
                const RasterVertex& from = polygon[i];
                const RasterVertex& to = polygon[(i + 1) % count];
                const float df = Plane(from.clip, plane), dt = Plane(to.clip, plane);
                if (df >= 0.0f && out < kMaxClipped) next[out++] = from;
                if ((df >= 0.0f) != (dt >= 0.0f) && out < kMaxClipped)
                    next[out++] = Lerp(from, to, df / (df - dt));
            }
            count = out;
            std::copy(next, next + count, polygon);
        }
        for (int i = 1; i + 1 < count; ++i) Fill(p, polygon[0], polygon[i], polygon[i + 1], shade);
    }

    struct Projected {
        float x, y, z, invW;
        // Interpolated values over w, so the pixels get them
        // perspective-correct.
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec2 local;
    };

    static Projected Project(const RasterPipeline& p, const RasterVertex& v) {
        const float invW = v.clip.w != 0.0f ? 1.0f / v.clip.w : 0.0f;
        const glm::vec3 ndc = glm::vec3(v.clip) * invW;
        return {static_cast<float>(p.viewport.x) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(p.viewport.z),
                static_cast<float>(p.viewport.y) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(p.viewport.w),
                ndc.z * 0.5f + 0.5f,
                invW,
                v.uv * invW,
                v.color * invW,
                v.local * invW};
    }

    struct Edge {
        float a, b, c;  // value at (x, y): a * x + b * y + c
        bool owns;      // whether pixels exactly on it belong to this triangle
    };

    // Positive inside a counter-clockwise triangle.
    static Edge EdgeOf(const Projected& from, const Projected& to) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        return {-dy, dx, dy * from.x - dx * from.y, dy < 0.0f || (dy == 0.0f && dx < 0.0f)};
    }

    template <class Shade>
    static void Fill(const RasterPipeline& p, const RasterVertex& va, const RasterVertex& vb,
                     const RasterVertex& vc, Shade& shade) {
        Projected v0 = Project(p, va), v1 = Project(p, vb), v2 = Project(p, vc);
        const float area = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
        if (!(std::fabs(area) > 0.0f)) return;
        // Counter-clockwise on the screen is a back face.
        if (p.cull == RasterCull::Back && area > 0.0f) return;
        if (p.cull == RasterCull::Front && area < 0.0f) return;
        if (area < 0.0f) std::swap(v1, v2);
        const float invArea = 1.0f / std::fabs(area);
        ++Raster::Counts().trianglesDrawn;

        const int vx0 = std::max(0, p.viewport.x), vy0 = std::max(0, p.viewport.y);
        const int vx1 = std::min(p.width, p.viewport.x + p.viewport.z);
        const int vy1 = std::min(p.height, p.viewport.y + p.viewport.w);
        const float minX = std::min({v0.x, v1.x, v2.x}), maxX = std::max({v0.x, v1.x, v2.x});
        const float minY = std::min({v0.y, v1.y, v2.y}), maxY = std::max({v0.y, v1.y, v2.y});
        const int x0 = std::max(vx0, static_cast<int>(std::floor(std::max(minX, -1.0f))));
        const int x1 = std::min(vx1, static_cast<int>(std::ceil(std::min(maxX, 1e7f))) + 1);
        const int y0 = std::max(vy0, static_cast<int>(std::floor(std::max(minY, -1.0f))));
        const int y1 = std::min(vy1, static_cast<int>(std::ceil(std::min(maxY, 1e7f))) + 1);
        if (x0 >= x1 || y0 >= y1) return;

        const Edge e0 = EdgeOf(v1, v2), e1 = EdgeOf(v2, v0), e2 = EdgeOf(v0, v1);
        uint64_t written = 0;
        for (int y = y0; y < y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            const float r0 = e0.b * py + e0.c, r1 = e1.b * py + e1.c, r2 = e2.b * py + e2.c;
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(p.width);
            for (int x = x0; x < x1; ++x) {
                const float px = static_cast<float>(x) + 0.5f;
                const float w0 = e0.a * px + r0, w1 = e1.a * px + r1, w2 = e2.a * px + r2;
                if (!(w0 > 0.0f || (w0 == 0.0f && e0.owns))) continue;
                if (!(w1 > 0.0f || (w1 == 0.0f && e1.owns))) continue;
                if (!(w2 > 0.0f || (w2 == 0.0f && e2.owns))) continue;
                const float b0 = w0 * invArea, b1 = w1 * invArea, b2 = w2 * invArea;
                const size_t i = row + static_cast<size_t>(x);
                const float z = b0 * v0.z + b1 * v1.z + b2 * v2.z;
                if (p.depths && p.depthTest && z > p.depths[i]) continue;
                const float invW = b0 * v0.invW + b1 * v1.invW + b2 * v2.invW;
                const float w = invW != 0.0f ? 1.0f / invW : 0.0f;
                RasterFragment f{(v0.uv * b0 + v1.uv * b1 + v2.uv * b2) * w,
                                 (v0.color * b0 + v1.color * b1 + v2.color * b2) * w,
                                 (v0.local * b0 + v1.local * b1 + v2.local * b2) * w};
                glm::vec4 color;
                if (!shade(f, color)) continue;
                glm::vec4& out = p.colors[i];
                if (p.blend == RasterBlend::Alpha) color = color * color.a + out * (1.0f - color.a);
                out = p.quantize ? Raster::Quantize(color) : color;
                if (p.depths && p.depthWrite) p.depths[i] = z;
                ++written;
            }
        }
        Raster::Counts().pixelsWritten += written;
    }
};

}  // namespace host
