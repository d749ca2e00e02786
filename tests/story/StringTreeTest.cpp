// The string tree from Lua over a bundled table: paths from rows, the cursor
// that never moves onto a leaf, node lists, and strict argument arrays.
#include <memory>
#include <string>

#include "StoryFixture.h"
#include "story/CTree.h"

namespace storytest {
namespace {

using Lumara::CTree;

// Rows of a small table become a tree of text nodes, and Lua snippets read the result back. SetUp
// loads four rows but puts only r1 to r3 into the global `t`; r4 is held back so that later tests
// have something new to add. Within a test the snippets share one VM, so `t`, its cursor and the
// nodes made earlier carry over from line to line, and the order of the checks matters. The last
// test works on CTree directly, without the fixture or a VM.
class StringTreeTest : public StoryFixture {
protected:
    void SetUp() override {
        StoryFixture::SetUp();
        StartTables(
            {{"pairs",
              {{"STRING", "key"}, {"STRING", "first"}, {"STRING", "second"}, {"INT", "n"}},
              {{"r1", "A", "X", "1"}, {"r2", "A", "Y", "2"}, {"r3", "B", "X", "3"}, {"r4", "a", "X", "40"}}}},
            false);
        // `texts` joins the nodes' Data in list order, so one comparison checks both content and
        // order. The three rows give the paths A/X, A/Y and B/X.
        lua->DoString(R"(
            function texts(nodes)
                local out = {}
                for i, n in ipairs(nodes) do out[i] = n.Data end
                return table.concat(out, ",")
            end
            t = Lumara.CTree()
            t:InitTreeWithTable("pairs", {"first", "second"}, {"r1", "r2", "r3"})
        )");
    }
};

TEST_F(StringTreeTest, RowsBecomePathsAndTheCursorStaysOffLeaves) {
    EXPECT_EQ("A,B", Eval("texts(t:GetRoot().Nodes)").AsString());
    EXPECT_EQ("X,Y", Eval("texts(t:GetRoot().Nodes[1].Nodes)").AsString());
    EXPECT_EQ("X", Eval("texts(t:GetRoot().Nodes[2].Nodes)").AsString());
    // Equal text under different parents must give separate nodes: the X below A is not the X
    // below B.
    EXPECT_EQ("false", EvalText("t:GetRoot().Nodes[1].Nodes[1] == t:GetRoot().Nodes[2].Nodes[1]"));
    EXPECT_EQ("true", EvalText("t:GetRoot().Nodes[1].Parent == t:GetRoot()"));
    EXPECT_EQ("nil", EvalText("t:GetRoot().Data"));

    // Before InitCurNode nothing moves and there is no list.
    EXPECT_EQ("nil", EvalText("t:ListCurNodeChildNodes()"));
    lua->DoString("t:MoveToChild(0) t:MoveToParent()");
    EXPECT_EQ("nil", EvalText("t.curNode"));

    lua->DoString("t:InitCurNode()");
    EXPECT_EQ("A,B", Eval("texts(t:ListCurNodeChildNodes())").AsString());
    // Child k of MoveToChild is at k + 1 of the list.
    lua->DoString("t:MoveToChild(0)");
    EXPECT_EQ("A", Eval("t.curNode.Data").AsString());
    // The cursor is on A, whose child 0 is the leaf X, so this move is refused and A stays
    // current.
    lua->DoString("t:MoveToChild(0)");
    EXPECT_EQ("A", Eval("t.curNode.Data").AsString());
    lua->DoString("t:MoveToParent()");
    EXPECT_EQ("true", EvalText("t.curNode == t:GetRoot()"));
    // Three refused moves: above the root, a negative index, and index 2 where the root has only
    // children 0 and 1.
    lua->DoString("t:MoveToParent() t:MoveToChild(-1) t:MoveToChild(2)");
    EXPECT_EQ("true", EvalText("t.curNode == t:GetRoot()"));
}

TEST_F(StringTreeTest, AddingIsIdempotentAndCaseAndIntegersAreKept) {
    lua->DoString(R"(t:InitTreeWithTable("pairs", {"first", "second"}, {"r1", "r2", "r3"}))");
    EXPECT_EQ("A,B", Eval("texts(t:GetRoot().Nodes)").AsString());
    EXPECT_EQ("X,Y", Eval("texts(t:GetRoot().Nodes[1].Nodes)").AsString());
    // "a" and "A" are different texts, so r4 opens a third top node, and its integer 40 becomes
    // the text "40".
    lua->DoString(R"(t:InitTreeWithTable("pairs", {"first", "n"}, {"r4"}))");
    EXPECT_EQ("A,B,a", Eval("texts(t:GetRoot().Nodes)").AsString());
    EXPECT_EQ("40", Eval("texts(t:GetRoot().Nodes[3].Nodes)").AsString());

    // AddNode takes one node or an array of them. c1 is offered three times but listed once, at
    // its first place.
    lua->DoString(R"(
        n = Lumara.CTreeNode_string("n")
        c1 = Lumara.CTreeNode_string("c1")
        c2 = Lumara.CTreeNode_string("c2")
        n:AddNode(c1)
        n:AddNode(c1)
        n:AddNode({c1, c2})
    )");
    EXPECT_EQ("c1,c2", Eval("texts(n.Nodes)").AsString());
    EXPECT_EQ("true", EvalText("c2.Parent == n"));
    lua->DoString("n:Remove(c1)");
    EXPECT_EQ("c2", Eval("texts(n.Nodes)").AsString());
    EXPECT_EQ("true", EvalText("c1.Parent == n"));  // Remove leaves the parent link
    lua->DoString("n:RemoveAll()");
    EXPECT_EQ("", Eval("texts(n.Nodes)").AsString());
    EXPECT_EQ("c1", Eval("t:CreateChildNode(n, 'c1').Data").AsString());
    EXPECT_EQ("true", EvalText("t:CreateChildNode(n, 'c1') == t:CreateChildNode(n, 'c1')"));
}

TEST_F(StringTreeTest, BadArraysAndRowsAreErrorsAndEarlierRowsStay) {
    // The cases run in order on one tree. r1 and "A" are already in it, so r4 is the one addition
    // that can show among the top nodes.
    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {R"(t:InitTreeWithTable("pairs", {"first", 2}, {"r1"}))", "string expected"},
        {R"(t:InitTreeWithTable("pairs", {"first"}, {"r1", 4}))", "string expected"},
        {R"(t:AddNodeByListSeq({"A", 1}))", "string expected"},
        {R"(t:InitTreeWithTable("pairs", {"first"}, {"r4", "nope"}))", "has no row 'nope'"},
        {R"(t:InitTreeWithTable("pairs", {"first", "third"}, {"r1"}))", "has no column 'third'"},
    };
    for (const auto& c : cases) EXPECT_NE(std::string::npos, ErrorOf(c.code).find(c.error)) << c.code;
    // "r4" went in before "nope" failed.
    EXPECT_EQ("A,B,a", Eval("texts(t:GetRoot().Nodes)").AsString());
}

TEST(StringTreeNativeTest, ADeepOrScriptLinkedTreeIsReleasedSafely) {
    auto tree = std::make_unique<CTree>();
    auto node = tree->root;
    for (int i = 0; i < 200000; ++i) node = tree->CreateChildNode(node, std::to_string(i));
    // The handle on the deepest node goes first, so that resetting the tree releases the whole
    // chain of 200000 levels.
    node.reset();
    tree.reset();  // no recursion per level

    CTree looped;
    auto a = looped.CreateChildNode(looped.root, "a");
    a->AddNode(looped.root);  // a script may link a node under its own child
    EXPECT_EQ(a, looped.root->Parent());
    a->RemoveAll();  // and unlink it again: parent links never own
}

}  // namespace
}  // namespace storytest
