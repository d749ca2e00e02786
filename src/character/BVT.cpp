/*
 * Builds a binary tree of bounding boxes from the leaves upward and finds the leaves whose boxes
 * meet a given shape. The build repeatedly merges the two nodes with the smallest common box; a
 * query then skips every subtree whose box the shape misses.
 */
#include "character/BVT.h"

#include <glm/geometric.hpp>

#include "character/GJK.h"

namespace LMPhysics {

// Greedy: each round compares all pairs, so the cost grows with about the cube of the node count.
// The build mode is ignored, and no usable node gives null.
std::shared_ptr<BVT> BVT::BuildBVT(const std::vector<std::shared_ptr<BVTNode>>& aabbs, BuildMode) {
    // The working set in scan order; a node given twice counts once.
    std::vector<std::shared_ptr<BVTNode>> set;
    set.reserve(aabbs.size());
    for (const auto& node : aabbs) {
        if (!node) continue;
        bool seen = false;
        for (const auto& s : set) seen = seen || s == node;
        if (!seen) set.push_back(node);
    }
    if (set.empty()) return nullptr;
    while (set.size() > 1) {
        size_t bestX = 0;
        size_t bestY = 1;
        float best = 0.0f;
        bool found = false;
        for (size_t x = 0; x < set.size(); ++x) {
            for (size_t y = 0; y < set.size(); ++y) {
                if (x == y) continue;
                glm::vec3 size = AABB::MinimalEnclosingAABB(set[x]->nodeAABB, set[y]->nodeAABB).Size();
                // The squared diagonal orders the pairs as the diagonal would, without a root.
                float diag = glm::dot(size, size);
                // Strictly less, so the first of equal pairs wins and bestX stays below bestY.
                if (!found || diag < best) {
                    found = true;
                    best = diag;
                    bestX = x;
                    bestY = y;
                }
            }
        }
        auto merged = std::make_shared<BVTNode>(set[bestX], set[bestY]);
        // Written before the erase, which shifts later indices: merging A and C in [A, B, C] gives
        // [A, B, AC], then [B, AC].
        set[bestY] = merged;
        set.erase(set.begin() + static_cast<std::ptrdiff_t>(bestX));
    }
    auto tree = std::make_shared<BVT>();
    tree->root = set.front();
    tree->root->parent = nullptr;
    return tree;
}

std::vector<std::shared_ptr<BVTNode>> BVT::GetIntersectLeafNodes(const GJKInterface& prim) const {
    std::vector<std::shared_ptr<BVTNode>> retNodes;
    if (root) TraversalGetIntersectLeafNodes(prim, root, retNodes);
    return retNodes;
}

void BVT::TraversalGetIntersectLeafNodes(const GJKInterface& prim, const std::shared_ptr<BVTNode>& node,
                                         std::vector<std::shared_ptr<BVTNode>>& retNodes) {
    // Leaves are tested by their box too, so a hit means overlapping bounds, not contact with what
    // the leaf holds.
    if (!GJK::GJKIntersect(prim, node->nodeAABB)) return;
    if (node->mNodeType == BVTNode::NodeType::Leaf) {
        retNodes.push_back(node);
        return;
    }
    for (const auto& child : node->childs) TraversalGetIntersectLeafNodes(prim, child, retNodes);
}

}  // namespace LMPhysics
