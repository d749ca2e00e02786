#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/graphics/Bounds.h"

namespace host {

// A bounding-volume tree over a mesh's triangles for ray queries. Built in
// the mesh's own space from its vertices and its triangle list; triangle t
// is the one of indices 3t, 3t+1, 3t+2 of that list.
class TriangleTree {
public:
    struct Hit {
        float t = 0;
        int triangle = -1;
        float u = 0;             // weight of the second vertex
        float v = 0;             // weight of the third vertex
        glm::vec3 normal{0.0f};  // cross of v1 - v0 and v2 - v0
    };

    TriangleTree() = default;
    TriangleTree(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles);

    bool Empty() const { return m_nodes.empty(); }
    int TriangleCount() const { return static_cast<int>(m_triangles.size()); }
    host::Bounds Bounds() const;
    // The three vertex indices of triangle t, as the list had them.
    const int* Corners(int triangle) const { return &m_indices[static_cast<size_t>(triangle) * 3]; }
    // The nearest triangle met with t in [0, maxT] along origin + t *
    // direction. Only the side a triangle's normal (cross of v1 - v0 and
    // v2 - v0) faces is solid; `flipped` swaps the sides.
    bool Cast(const glm::vec3& origin, const glm::vec3& direction, float maxT, bool flipped, Hit& hit) const;
    // The same test of one triangle, for whoever wants no tree.
    static bool CastTriangle(const glm::vec3& origin, const glm::vec3& direction, const glm::vec3& v0,
                             const glm::vec3& edge1, const glm::vec3& edge2, bool flipped, float& t, float& u,
                             float& v);

private:
    struct Node {
        glm::vec3 low;
        uint32_t first;  // leaf: first triangle; inner: the right child
        glm::vec3 high;
        uint32_t count;  // triangles of a leaf, 0 for an inner node
    };
    struct Triangle {
        glm::vec3 v0, edge1, edge2;
        int index;
    };
    // A triangle as the build sorts it: kept whole, so that each level
    // reads its range front to back.
    struct Item {
        glm::vec3 centre;
        glm::vec3 low;
        glm::vec3 high;
        uint32_t triangle;
    };
    static void SortAlongCurve(std::vector<Item>& items);
    uint32_t Build(uint32_t begin, uint32_t end, std::vector<Item>& items);

    std::vector<Node> m_nodes;
    std::vector<Triangle> m_triangles;  // in leaf order
    std::vector<int> m_indices;
};

}  // namespace host
