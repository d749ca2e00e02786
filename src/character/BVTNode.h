#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "character/AABB.h"

namespace LMPhysics {

// A node of the bounding-volume tree: a leaf carries its payload, an inner
// node exactly two children whose boxes its own box encloses.
class BVTNode {
public:
    enum class NodeType { Leaf = 0, Node = 1 };

    // A leaf with its own copy of the box.
    BVTNode(const AABB& a, std::any _para);
    // An inner node over two nodes, which become its children in that order.
    BVTNode(const std::shared_ptr<BVTNode>& node1, const std::shared_ptr<BVTNode>& node2);

    const AABB& GetAABB() const { return nodeAABB; }
    NodeType GetNodeType() const { return mNodeType; }

    NodeType mNodeType = NodeType::Leaf;
    AABB nodeAABB;
    int32_t parentIdx = -1;
    std::any prim;
    std::vector<std::shared_ptr<BVTNode>> childs;
    // Not owning: a node is owned by its parent (or the tree, for the root).
    BVTNode* parent = nullptr;
};

}  // namespace LMPhysics
