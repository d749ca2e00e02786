// The bounding-volume tree: its greedy merge order and its leaf queries.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "character/BVT.h"
#include "character/Capsule.h"

namespace charactertest {
namespace {

using glm::vec3;
using namespace LMPhysics;

// The payload is a std::string, the exact type Name casts back to. Neighbours one apart share a
// face: x = 0 gives 0..1 and x = 1 gives 1..2.
std::shared_ptr<BVTNode> UnitBoxAt(float x, const std::string& name) {
    return std::make_shared<BVTNode>(AABB(vec3(x, 0, 0), vec3(x + 1, 1, 1)), name);
}

// std::any_cast throws std::bad_any_cast when the payload is not exactly a std::string, so call
// this on leaves made by UnitBoxAt, not on merged nodes.
std::string Name(const std::shared_ptr<BVTNode>& node) {
    return std::any_cast<std::string>(node->prim);
}

// Walks down from the given node. A failed ASSERT ends only the current call, so the siblings
// higher up are still checked.
void ExpectEnclosedAndLinked(const std::shared_ptr<BVTNode>& node) {
    if (node->GetNodeType() == BVTNode::NodeType::Leaf) {
        EXPECT_TRUE(node->childs.empty());
        return;
    }
    ASSERT_EQ(2u, node->childs.size());
    for (const auto& child : node->childs) {
        EXPECT_EQ(node.get(), child->parent);
        EXPECT_LE(node->GetAABB().minPoint.x, child->GetAABB().minPoint.x);
        EXPECT_LE(node->GetAABB().minPoint.y, child->GetAABB().minPoint.y);
        EXPECT_LE(node->GetAABB().minPoint.z, child->GetAABB().minPoint.z);
        EXPECT_GE(node->GetAABB().maxPoint.x, child->GetAABB().maxPoint.x);
        EXPECT_GE(node->GetAABB().maxPoint.y, child->GetAABB().maxPoint.y);
        EXPECT_GE(node->GetAABB().maxPoint.z, child->GetAABB().maxPoint.z);
        ExpectEnclosedAndLinked(child);
    }
}

TEST(BVTTest, SmallTrees) {
    // No primitives give a null tree, not a tree with an empty root.
    EXPECT_EQ(nullptr, BVT::BuildBVT({}, BVT::BuildMode::minAABBMode));

    auto only = UnitBoxAt(0, "A");
    auto one = BVT::BuildBVT({only});
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(only, one->root);
    EXPECT_EQ(nullptr, one->root->parent);

    auto three = BVT::BuildBVT({UnitBoxAt(0, "A"), UnitBoxAt(1, "B"), UnitBoxAt(5, "C")});
    ASSERT_NE(nullptr, three);
    const auto& kids = three->root->childs;
    ASSERT_EQ(2u, kids.size());
    int leaves = 0, inner = 0;
    // The conditional yields the counter itself, so the postfix increment changes whichever one
    // was chosen.
    for (const auto& k : kids) (k->GetNodeType() == BVTNode::NodeType::Leaf ? leaves : inner)++;
    EXPECT_EQ(1, leaves);
    EXPECT_EQ(1, inner);
    ExpectEnclosedAndLinked(three->root);
}

TEST(BVTTest, MergesTheSmallestPairFirstAndTheMergedNodeTakesTheSecondsPlace) {
    // A with C spans x 0..2 and B with D spans 10..12, while a mixed pair such as A with B spans
    // 0..11. The list goes from A, B, C, D to B, AC, D and then to AC, BD.
    auto A = UnitBoxAt(0, "A"), B = UnitBoxAt(10, "B"), C = UnitBoxAt(1, "C"), D = UnitBoxAt(11, "D");
    auto tree = BVT::BuildBVT({A, B, C, D}, BVT::BuildMode::minAABBMode);
    ASSERT_NE(nullptr, tree);
    const auto& root = tree->root;
    EXPECT_EQ(nullptr, root->parent);
    ASSERT_EQ(2u, root->childs.size());
    auto AC = root->childs[0], BD = root->childs[1];
    ASSERT_EQ(2u, AC->childs.size());
    ASSERT_EQ(2u, BD->childs.size());
    // (A, C) and (B, D) tie on size; the first pair found wins, and AC, put
    // where C stood, comes before BD in the last merge.
    EXPECT_EQ(A, AC->childs[0]);
    EXPECT_EQ(C, AC->childs[1]);
    EXPECT_EQ(B, BD->childs[0]);
    EXPECT_EQ(D, BD->childs[1]);
    ExpectEnclosedAndLinked(root);

    // With its radius the capsule covers x from 10.3 to 11.7 and so crosses the shared face at 11.
    // The hits are expected in child order, B before D.
    Capsule crossing(vec3(10.5f, 0.5f, 0.5f), vec3(11.5f, 0.5f, 0.5f), 0.2f);
    std::vector<std::string> hit;
    for (const auto& leaf : tree->GetIntersectLeafNodes(crossing)) hit.push_back(Name(leaf));
    EXPECT_EQ((std::vector<std::string>{"B", "D"}), hit);

    Capsule nowhere(vec3(5, 5, 5), vec3(6, 5, 5), 0.2f);
    EXPECT_TRUE(tree->GetIntersectLeafNodes(nowhere).empty());
}

}  // namespace
}  // namespace charactertest
