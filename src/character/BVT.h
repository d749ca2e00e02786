#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "character/BVTNode.h"
#include "character/GJKInterface.h"

namespace LMPhysics {

// A tree of boxes over shape leaves, built once bottom-up by always merging
// the pair whose joint box is smallest; queried with any support shape.
class BVT {
public:
    enum class BuildMode { minAABBMode = 1 };

    // Null for no leaves. Comparing all pairs on every merge is cubic in the
    // leaf count: build once, not per frame.
    static std::shared_ptr<BVT> BuildBVT(const std::vector<std::shared_ptr<BVTNode>>& aabbs,
                                         BuildMode mode = BuildMode::minAABBMode);

    // The leaves whose boxes `prim` intersects, in tree order.
    std::vector<std::shared_ptr<BVTNode>> GetIntersectLeafNodes(const GJKInterface& prim) const;
    static void TraversalGetIntersectLeafNodes(const GJKInterface& prim, const std::shared_ptr<BVTNode>& node,
                                               std::vector<std::shared_ptr<BVTNode>>& retNodes);

    std::shared_ptr<BVTNode> root;
    int32_t cnt = 0;
    std::vector<std::shared_ptr<BVTNode>> allNodes;
};

}  // namespace LMPhysics
