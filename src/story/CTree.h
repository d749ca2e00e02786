#pragma once
#include <memory>
#include <string>
#include <vector>

#include "story/CTreeNode.h"

namespace Lumara {

// A tree of strings built from the columns of a data table (one level per
// column), walked by the scripts with a cursor that never moves onto a leaf.
class CTree {
public:
    using Node = CTreeNode<std::string>;
    using NodePtr = std::shared_ptr<Node>;

    CTree() : root(std::make_shared<Node>()) {}

    void InitCurNode() { curNode = root; }
    NodePtr GetRoot() const { return root; }
    // The child of pNode with exactly that text, made when there is none.
    NodePtr CreateChildNode(const NodePtr& pNode, const std::string& targetStr);
    // The strings as a path below the root; shared prefixes share nodes.
    void AddNodeByListSeq(const std::vector<std::string>& targetStringList);
    void MoveToParent();
    void MoveToChild(int index);
    // Null before InitCurNode.
    const std::vector<NodePtr>* ListCurNodeChildNodes() const { return curNode ? &curNode->Nodes : nullptr; }
    // One path per row key, through the given columns of the named table;
    // rows are added to what is there. Throws on a row key without a row or
    // a row without one of the columns; rows added before it stay.
    void InitTreeWithTable(const std::string& tableName, const std::vector<std::string>& ltLayerSeq,
                           const std::vector<std::string>& ltRowkey);

    NodePtr root;
    NodePtr curNode;
};

}  // namespace Lumara
