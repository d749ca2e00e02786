/*
 * Builds a tree of strings in which rows with the same leading columns share nodes, and moves a
 * cursor through it. The table loader turns each row into a list of texts, which is then threaded
 * from the root down, one CreateChildNode call per level. The moves do nothing while curNode is
 * null, so InitCurNode has to run before them.
 */
#include "story/CTree.h"

#include <stdexcept>

#include "content/LocalDataManager.h"
#include "content/Table.h"
#include "content/TableData.h"
#include "content/TableRecord.h"
#include "story/StoryCells.h"

namespace Lumara {

CTree::NodePtr CTree::CreateChildNode(const NodePtr& pNode, const std::string& targetStr) {
    if (!pNode) throw std::runtime_error("CreateChildNode needs a node to add to.");
    // Data is tested before it is dereferenced because a node can be made without a value.
    for (const auto& child : pNode->Nodes)
        if (child->Data && *child->Data == targetStr) return child;
    auto node = std::make_shared<Node>(targetStr);
    pNode->AddNode(node);
    return node;
}

void CTree::AddNodeByListSeq(const std::vector<std::string>& targetStringList) {
    NodePtr current = root;
    // Adding {"A", "B"} and then {"A", "C"} leaves a single "A" with the children "B" and "C".
    // Repeating a path adds nothing.
    for (const auto& text : targetStringList) current = CreateChildNode(current, text);
}

void CTree::MoveToParent() {
    if (!curNode || curNode == root) return;
    // The parent link is weak, so the lock can fail once the parent has been released; the cursor
    // then stays where it is.
    if (auto parent = curNode->Parent()) curNode = parent;
}

void CTree::MoveToChild(int index) {
    // A bad index is ignored just like a childless target, so a caller notices a refused move only
    // by looking at curNode.
    if (!curNode || index < 0 || static_cast<size_t>(index) >= curNode->Nodes.size()) return;
    const NodePtr& child = curNode->Nodes[static_cast<size_t>(index)];
    if (!child->Nodes.empty()) curNode = child;
}

void CTree::InitTreeWithTable(const std::string& tableName, const std::vector<std::string>& ltLayerSeq,
                              const std::vector<std::string>& ltRowkey) {
    auto* tables = FrameWork::LocalDataManager::Instance();
    if (!tables)
        throw std::runtime_error("InitTreeWithTable('" + tableName +
                                 "'): the data-table manager is not running.");
    auto table = tables->GetTable(tableName);
    if (!table || !table->keys())
        throw std::runtime_error("InitTreeWithTable: the table '" + tableName + "' did not load.");
    for (const auto& key : ltRowkey) {
        auto row = table->query(key);
        if (!row)
            throw std::runtime_error("InitTreeWithTable: the table '" + tableName + "' has no row '" + key +
                                     "'.");
        // The path is completed before the tree is touched, so a row that lacks a column adds none
        // of its nodes.
        std::vector<std::string> path;
        path.reserve(ltLayerSeq.size());
        for (const auto& column : ltLayerSeq) {
            if (!row->HasValue(column))
                throw std::runtime_error("InitTreeWithTable: row '" + key + "' of the table '" + tableName +
                                         "' has no column '" + column + "'.");
            path.push_back(CellText(row->Get(column)));
        }
        AddNodeByListSeq(path);
    }
}

}  // namespace Lumara
