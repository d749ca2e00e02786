/*
 * Builds tree nodes: a leaf stores its box and payload, while an inner node takes the joint box of
 * two nodes and points both back at itself.
 */
#include "character/BVTNode.h"

#include <utility>

namespace LMPhysics {

BVTNode::BVTNode(const AABB& a, std::any _para)
    : mNodeType(NodeType::Leaf), nodeAABB(a), prim(std::move(_para)) {}

BVTNode::BVTNode(const std::shared_ptr<BVTNode>& node1, const std::shared_ptr<BVTNode>& node2)
    : mNodeType(NodeType::Node), nodeAABB(AABB::MinimalEnclosingAABB(node1->nodeAABB, node2->nodeAABB)) {
    childs = {node1, node2};
    node1->parent = this;
    node2->parent = this;
}

}  // namespace LMPhysics
