#pragma once
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Lumara {

// A node of a tree of values. A node holds its children; its parent is held
// weakly, so a tree (even one a script linked into a cycle) never keeps
// itself alive through parent links, and releasing a deep tree does not
// recurse once per level.
template <class T>
class CTreeNode : public std::enable_shared_from_this<CTreeNode<T>> {
public:
    using Ptr = std::shared_ptr<CTreeNode>;

    CTreeNode() = default;
    explicit CTreeNode(T data) : Data(std::move(data)) {}
    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;

    ~CTreeNode() {
        // Children whose last owner is this node are taken apart here, one
        // at a time, instead of each destructor releasing its own.
        std::vector<Ptr> pending = std::move(Nodes);
        while (!pending.empty()) {
            Ptr node = std::move(pending.back());
            pending.pop_back();
            if (node && node.use_count() == 1)
                for (auto& child : node->Nodes) pending.push_back(std::move(child));
        }
    }

    Ptr Parent() const { return m_parent.lock(); }
    void SetParent(const Ptr& parent) { m_parent = parent; }

    // Appends the node and makes this its parent, unless it is a child
    // already.
    void AddNode(const Ptr& node) {
        if (!node || std::find(Nodes.begin(), Nodes.end(), node) != Nodes.end()) return;
        node->m_parent = this->weak_from_this();
        Nodes.push_back(node);
    }
    void AddNode(const std::vector<Ptr>& nodes) {
        for (const auto& node : nodes) AddNode(node);
    }
    // Takes the node out of the children; its parent link stays as it was.
    void Remove(const Ptr& node) {
        auto it = std::find(Nodes.begin(), Nodes.end(), node);
        if (it != Nodes.end()) Nodes.erase(it);
    }
    void RemoveAll() { Nodes.clear(); }

    // Empty for a node made without a value (the root of a tree).
    std::optional<T> Data;
    std::vector<Ptr> Nodes;

private:
    std::weak_ptr<CTreeNode> m_parent;
};

}  // namespace Lumara
