#include "platform/physics/TriangleTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace host {

namespace {

// Small leaves keep the triangle tests few; four fit a cache line or two.
constexpr uint32_t kLeafSize = 4;
constexpr int kMaxDepth = 64;

}  // namespace

TriangleTree::TriangleTree(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles)
    : m_indices(triangles) {
    const size_t count = triangles.size() / 3;
    if (count == 0) return;
    std::vector<Triangle> unsorted;
    unsorted.reserve(count);
    std::vector<Item> items;
    items.reserve(count);
    for (size_t t = 0; t < count; ++t) {
        const glm::vec3& a = vertices[static_cast<size_t>(triangles[3 * t])];
        const glm::vec3& b = vertices[static_cast<size_t>(triangles[3 * t + 1])];
        const glm::vec3& c = vertices[static_cast<size_t>(triangles[3 * t + 2])];
        unsorted.push_back(Triangle{a, b - a, c - a, static_cast<int>(t)});
        items.push_back(Item{(a + b + c) / 3.0f, glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c)),
                             static_cast<uint32_t>(t)});
    }
    SortAlongCurve(items);
    m_nodes.reserve(2 * count / kLeafSize + 1);
    Build(0, static_cast<uint32_t>(count), items);
    // The triangles move into the order of the leaves once, at the end.
    m_triangles.reserve(count);
    for (const Item& item : items) m_triangles.push_back(unsorted[item.triangle]);
}

void TriangleTree::SortAlongCurve(std::vector<Item>& items) {
    // Centres quantised to 10 bits an axis and interleaved (a Morton code):
    // sorted by it, triangles near in space lie near in the list, and every
    // half of a range is a compact region. One sort replaces a median
    // search at every level.
    glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    for (const Item& item : items) {
        low = glm::min(low, item.centre);
        high = glm::max(high, item.centre);
    }
    // One scale for all axes: cells stay cubes, so a flat mesh is split
    // across its breadth, not through its thickness.
    const glm::vec3 extent = high - low;
    const float span = glm::max(extent.x, glm::max(extent.y, extent.z));
    auto spread = [](uint32_t v) {
        v = (v | (v << 16)) & 0x030000FFu;
        v = (v | (v << 8)) & 0x0300F00Fu;
        v = (v | (v << 4)) & 0x030C30C3u;
        v = (v | (v << 2)) & 0x09249249u;
        return v;
    };
    std::vector<std::pair<uint32_t, uint32_t>> keys;  // code, position in items
    keys.reserve(items.size());
    for (uint32_t i = 0; i < items.size(); ++i) {
        uint32_t code = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float unit = span > 0.0f ? (items[i].centre[axis] - low[axis]) / span : 0.0f;
            const auto q = static_cast<uint32_t>(glm::clamp(unit, 0.0f, 1.0f) * 1023.0f);
            code |= spread(q) << axis;
        }
        keys.emplace_back(code, i);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (const auto& key : keys) sorted.push_back(items[key.second]);
    items.swap(sorted);
}

uint32_t TriangleTree::Build(uint32_t begin, uint32_t end, std::vector<Item>& items) {
    const uint32_t at = static_cast<uint32_t>(m_nodes.size());
    m_nodes.push_back(Node{});
    glm::vec3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
    glm::vec3 centreLow = low, centreHigh = high;
    for (uint32_t i = begin; i < end; ++i) {
        const Item& item = items[i];
        low = glm::min(low, item.low);
        high = glm::max(high, item.high);
        centreLow = glm::min(centreLow, item.centre);
        centreHigh = glm::max(centreHigh, item.centre);
    }
    m_nodes[at].low = low;
    m_nodes[at].high = high;
    const glm::vec3 spread = centreHigh - centreLow;
    if (end - begin <= kLeafSize || !(glm::max(spread.x, glm::max(spread.y, spread.z)) > 0.0f)) {
        m_nodes[at].first = begin;
        m_nodes[at].count = end - begin;
        return at;
    }
    // Halves of the curve order.
    const uint32_t mid = begin + (end - begin) / 2;
    Build(begin, mid, items);
    const uint32_t right = Build(mid, end, items);
    m_nodes[at].first = right;
    m_nodes[at].count = 0;
    return at;
}

host::Bounds TriangleTree::Bounds() const {
    if (m_nodes.empty()) return {};
    return host::Bounds::FromMinMax(m_nodes[0].low, m_nodes[0].high);
}

bool TriangleTree::CastTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& v0,
                                const glm::vec3& edge1, const glm::vec3& edge2, bool flipped, float& t,
                                float& u, float& v) {
    const glm::vec3 p = glm::cross(direction, edge2);
    const float det = glm::dot(edge1, p);
    // det is minus the ray's dot with the face normal: positive when the
    // ray meets the front.
    if (!(flipped ? det < 0.0f : det > 0.0f)) return false;
    const float inv = 1.0f / det;
    const glm::vec3 s = origin - v0;
    u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const glm::vec3 q = glm::cross(s, edge1);
    v = glm::dot(direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    t = glm::dot(edge2, q) * inv;
    return t >= 0.0f && std::isfinite(t);
}

bool TriangleTree::Cast(const glm::vec3& origin, const glm::vec3& direction, float maxT, bool flipped,
                        Hit& hit) const {
    if (m_nodes.empty()) return false;
    const glm::vec3 inv = 1.0f / direction;
    auto enter = [&](const Node& node, float limit, float& at) {
        float near = 0.0f, far = limit;
        for (int axis = 0; axis < 3; ++axis) {
            float a = (node.low[axis] - origin[axis]) * inv[axis];
            float b = (node.high[axis] - origin[axis]) * inv[axis];
            if (a > b) std::swap(a, b);
            // A NaN (a flat node seen edge-on) leaves the bounds as they were,
            // which can only visit a node too many.
            if (a > near) near = a;
            if (b < far) far = b;
        }
        at = near;
        return near <= far;
    };
    float best = maxT;
    bool found = false;
    uint32_t stack[kMaxDepth];
    int top = 0;
    float entry = 0;
    if (!enter(m_nodes[0], best, entry)) return false;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = m_nodes[stack[--top]];
        if (node.count > 0) {
            for (uint32_t i = node.first; i < node.first + node.count; ++i) {
                const Triangle& tri = m_triangles[i];
                float t = 0, u = 0, v = 0;
                if (!CastTriangle(origin, direction, tri.v0, tri.edge1, tri.edge2, flipped, t, u, v))
                    continue;
                // Equal distances go to the lower triangle index, whatever
                // the order of the leaves.
                if (t < best || (t == best && (!found || tri.index < hit.triangle))) {
                    best = t;
                    found = true;
                    hit.t = t;
                    hit.triangle = tri.index;
                    hit.u = u;
                    hit.v = v;
                    hit.normal = glm::cross(tri.edge1, tri.edge2);
                }
            }
            continue;
        }
        const uint32_t left = static_cast<uint32_t>(&node - m_nodes.data()) + 1;
        const uint32_t right = node.first;
        float leftAt = 0, rightAt = 0;
        const bool hitLeft = enter(m_nodes[left], best, leftAt);
        const bool hitRight = enter(m_nodes[right], best, rightAt);
        if (top + 2 > kMaxDepth) continue;  // cannot happen: ranges halve at every level
        // The nearer child goes on top, so it is searched first.
        if (hitLeft && hitRight) {
            stack[top++] = leftAt < rightAt ? right : left;
            stack[top++] = leftAt < rightAt ? left : right;
        } else if (hitLeft) {
            stack[top++] = left;
        } else if (hitRight) {
            stack[top++] = right;
        }
    }
    return found;
}

}  // namespace host
