#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"

namespace uikit {

class UIPanel;
class UIScrollView;

// A fixed set of item objects that a scroll view's panel shows one after
// another: when an item leaves the clip area on one side it moves to the
// other side and is told the data index it now shows. Items sit `itemSize`
// apart along the view's axis (x to the right, y downwards); the real index
// of an item is its position over the item size, so a vertical list counts
// 0, -1, -2 ... downwards. With `minIndex` below or above `maxIndex` the
// items stay within those indices (equal: no limit) and the scroll view
// restricts its content instead.
//
// Starting runs SortBasedOnScrollMovement, then WrapContent, as does every
// clip move of the panel afterwards. Derived lists override the four
// virtual steps.
// Template fields: "itemSize", "cullContent", "minIndex", "maxIndex",
// "hideInactive".
class UIRecyclingList : public host::Component, public UIDumpSource {
public:
    using ItemCallback = std::function<void(host::SceneObject* item, int wrapIndex, int realIndex)>;

    ~UIRecyclingList() override;

    // Direct writes are the derived lists'; the checked setter refuses 0
    // or less.
    int itemSize = 100;
    void SetItemSize(int size);
    bool cullContent = true;
    int minIndex = 0;
    int maxIndex = 0;
    bool hideInactive = false;
    ItemCallback onInitializeItem;

    // Finds the panel at or above the list and its scroll view; false
    // without either or for a movement neither horizontal nor vertical.
    bool CacheScrollView();
    UIPanel* Panel() const;
    std::shared_ptr<UIScrollView> ScrollView() const { return m_scrollView.lock(); }
    bool Horizontal() const { return m_horizontal; }
    bool FirstTime() const { return m_firstTime; }
    const std::vector<host::Transform*>& Children() const { return m_children; }

    // Rebuilds the item list from the children, sorted by name.
    void SortAlphabetically();
    virtual void SortBasedOnScrollMovement();
    virtual void ResetChildPositions();
    virtual void WrapContent();
    virtual void UpdateItem(host::Transform& item, int index);

    void OnStart() override;
    void OnDestroy() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    // The children as they are, active ones only with hideInactive.
    void CollectChildren();
    // Keeps the listed items alive after a sort, so a destroyed child is
    // skipped rather than followed.
    void HoldChildren();
    // Whether the index lies within the limits.
    bool InRange(int realIndex) const {
        return minIndex == maxIndex || (minIndex <= realIndex && realIndex <= maxIndex);
    }
    // False, with one warning for the list, while the item size is 0 or less.
    bool UsableItemSize();
    void ListenToClipMoves();

    std::vector<host::Transform*> m_children;
    std::weak_ptr<UIPanel> m_panel;
    std::weak_ptr<UIScrollView> m_scrollView;
    bool m_horizontal = false;
    bool m_firstTime = true;

private:
    std::vector<std::shared_ptr<host::SceneObject>> m_held;
    std::weak_ptr<UIPanel> m_listenedPanel;
    int m_clipMoveId = 0;
    bool m_warnedSize = false;
};

// Rounds to the nearest integer, halves to the even one.
int RoundHalfEven(float value);

}  // namespace uikit
