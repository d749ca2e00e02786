#pragma once
#include <cstdint>

#include "platform/uikit/UIRecyclingList.h"

namespace FrameWork {

// A recycling list whose items each keep their own size (the width or
// height of the widget on the item): a fixed ring of `m_MaxItemCount`
// children that the scripts fill in the item callback. It stays idle until
// Init or InitWithScrollToTarget; afterwards every clip move of its panel
// runs one pass. The scroll view's content pivot gives the direction the
// items follow one another in.
class UIDynamicSizeWrapContent : public uikit::UIRecyclingList {
public:
    int32_t m_CurStartIndex = 0;
    int32_t m_CurEndIndex = 0;
    int32_t m_CurStartItemIndex = 0;
    int32_t m_CurEndItemIndex = 0;
    int32_t m_MaxItemCount = 0;

    void Init(int32_t maxItemCount);
    void InitWithScrollToTarget(int32_t maxItemCount, int32_t scrollToStartIndex, int32_t scrollToEndIndex);
    // Rebuilds the child list in sibling order, then lays the children out.
    void SortBasedOnScrollMovement() override;
    void SortWithoutResetChildren();
    void ResetChildPositions() override;
    void WrapContent() override;

    // The size of child `index` along the list's axis; 0 outside the list.
    float ItemSize(int index) const;

    // Nothing happens at start: the scripts initialise the list.
    void OnStart() override {}

private:
    // A ring larger than the child list, or empty, would address children
    // that do not exist: every step is refused then, and Init says so once.
    bool UsableRing() const;
    void WarnOfRing() const;
    void Listen();
    bool Addressable(int index) const;
    // Shows `dataIndex` on child `index` through the item callback.
    void Show(int index, int dataIndex);
    // False when refused.
    bool ForwardStep(float total, float direction);
    bool BackwardStep(float total, float direction);
};

}  // namespace FrameWork
