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

    // What the pixels interpolate, over w so that they get it
    // perspective-correct: (z, 1 / w, u, v), colour, (local x, local y).
    struct Varying {
        glm::vec4 a;
        glm::vec4 color;
        glm::vec2 local;
        Varying operator*(float k) const { return {a * k, color * k, local * k}; }
        Varying operator+(const Varying& o) const { return {a + o.a, color + o.color, local + o.local}; }
        Varying& operator+=(const Varying& o) {
            a += o.a;
            color += o.color;
            local += o.local;
            return *this;
        }
    };

    struct Projected {
        float x, y;
        Varying v;
    };

    static Projected Project(const RasterPipeline& p, const RasterVertex& v) {
        const float invW = v.clip.w != 0.0f ? 1.0f / v.clip.w : 0.0f;
        const glm::vec3 ndc = glm::vec3(v.clip) * invW;
        return {static_cast<float>(p.viewport.x) + (ndc.x * 0.5f + 0.5f) * static_cast<float>(p.viewport.z),
                static_cast<float>(p.viewport.y) + (ndc.y * 0.5f + 0.5f) * static_cast<float>(p.viewport.w),
                {glm::vec4(ndc.z * 0.5f + 0.5f, invW, v.uv.x * invW, v.uv.y * invW), v.color * invW,
                 v.local * invW}};
    }

    struct Edge {
        float a, b, c;  // value at (x, y): a * x + b * y + c
        bool owns;      // whether pixels exactly on it belong to this triangle
    };

    // Positive inside a counter-clockwise triangle. Edges shared by two
    // triangles get exactly opposite values, so the owner rule is exact.
    static Edge EdgeOf(const Projected& from, const Projected& to) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        return {-dy, dx, dy * from.x - dx * from.y, dy < 0.0f || (dy == 0.0f && dx < 0.0f)};
    }

    static bool Covers(float w, bool owns) { return w > 0.0f || (w == 0.0f && owns); }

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
        // Values step along a row by their x gradient; each row starts from
        // the exact value, so rounding never runs across rows.
        const Varying dx = (v0.v * e0.a + v1.v * e1.a + v2.v * e2.a) * invArea;
        // Without perspective (equal w) the division by 1 / w is one
        // constant for the triangle.
        const bool affine = v0.v.a.y == v1.v.a.y && v1.v.a.y == v2.v.a.y;
        const float constantW = affine && v0.v.a.y != 0.0f ? 1.0f / v0.v.a.y : 0.0f;
        uint64_t written = 0;
        for (int y = y0; y < y1; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            const float r0 = e0.b * py + e0.c, r1 = e1.b * py + e1.c, r2 = e2.b * py + e2.c;
            const auto covered = [&](int x) {
                const float px = static_cast<float>(x) + 0.5f;
                return Covers(e0.a * px + r0, e0.owns) && Covers(e1.a * px + r1, e1.owns) &&
                       Covers(e2.a * px + r2, e2.owns);
            };
            // A row of a triangle is one run of pixels: estimate its ends
            // from the edges, then settle them by the exact test, which
            // alone decides.
            int from = x0, to = x1;
            for (const Edge* e : {&e0, &e1, &e2}) {
                const float r = e == &e0 ? r0 : (e == &e1 ? r1 : r2);
                if (e->a == 0.0f) continue;
                const float cross = -r / e->a - 0.5f;  // the x where the edge crosses
                if (!(std::fabs(cross) < 1e7f)) continue;
                const int at = static_cast<int>(std::floor(cross));
                if (e->a > 0.0f)
                    from = std::max(from, at - 1);
                else
                    to = std::min(to, at + 2);
            }
            from = std::max(from, x0);
            to = std::min(to, x1);
            while (from < to && !covered(from)) ++from;
            while (to > from && !covered(to - 1)) --to;
            if (from >= to) continue;
            const float pxFrom = static_cast<float>(from) + 0.5f;
            Varying at =
                (v0.v * (e0.a * pxFrom + r0) + v1.v * (e1.a * pxFrom + r1) + v2.v * (e2.a * pxFrom + r2)) *
                invArea;
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(p.width);
            for (int x = from; x < to; ++x, at += dx) {
                const size_t i = row + static_cast<size_t>(x);
                const float z = at.a.x;
                if (p.depths && p.depthTest && z > p.depths[i]) continue;
                const float w = affine ? constantW : (at.a.y != 0.0f ? 1.0f / at.a.y : 0.0f);
                const RasterFragment f{glm::vec2(at.a.z, at.a.w) * w, at.color * w, at.local * w};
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
