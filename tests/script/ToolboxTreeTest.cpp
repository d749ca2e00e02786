// The toolbox's string tree as the game's scripts get it: through the
// application's bindings, in real LuaJIT.
#include <gtest/gtest.h>

#include "app/LuaGameAppBinder.h"
#include "platform/lua/State.h"
#include "story/CTree.h"

namespace scripttest {
namespace {

TEST(ToolboxTreeTest, EachCallAnswersANewEmptyTreeOfItsOwn) {
    luab::State state;
    Lumara::LuaGameAppBinder binder;
    // The bindings have to be in place before the script can name UIHelper.
    binder.Bind(state);
    // Both trees are made before either is filled, so nodes shared between them would show up in
    // b. The emptiness check also comes before the first node is added.
    auto result = state.DoString(R"lua(
        local a = UIHelper.NewTree_String()
        local b = UIHelper.NewTree_String()
        local emptyAtFirst = #a.root.Nodes == 0 and a.curNode == nil
        a:AddNodeByListSeq({"hair", "long"})
        a:InitCurNode()
        return a, b, emptyAtFirst, #a:ListCurNodeChildNodes(), #b.root.Nodes, rawequal(a, b)
    )lua");
    ASSERT_EQ(result.size(), 6u);
    auto a = result[0].As<Lumara::CTree>();
    auto b = result[1].As<Lumara::CTree>();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(result[2].AsBool()) << "a root without children and no cursor";
    EXPECT_EQ(result[3].AsNumber(), 1);
    EXPECT_EQ(result[4].AsNumber(), 0) << "filling one tree leaves the other empty";
    EXPECT_FALSE(result[5].AsBool());
    // Two words went in, yet the root has one child: the list is added as a path, not as siblings.
    ASSERT_EQ(a->root->Nodes.size(), 1u);
    EXPECT_EQ(a->root->Nodes[0]->Data, "hair");
}

}  // namespace
}  // namespace scripttest
