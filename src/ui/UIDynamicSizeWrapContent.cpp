/*
 * Recycles a ring of differently sized children along a scroll view's axis as the panel's clip
 * moves. An initialiser collects the children, sets the ring size and starts listening; each pass
 * then compares the ring's two end items with the visible range and moves at most one item at each
 * end. Four indices carry the state between passes: the first and last data index shown, and the
 * children that show them. A step shifts all four together or, when refused, none.
 */
#include "ui/UIDynamicSizeWrapContent.h"

#include <cstdint>
#include <string>

#include "framework/LMDebuger.h"
#include "platform/host/SceneObject.h"
#include "platform/host/Transform.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UIWidget.h"

namespace FrameWork {

namespace {

using uikit::Pivot;

// +1 where the items follow one another towards +x or +y, -1 towards -x or
// -y, 0 for a pivot that gives no direction.
float DirectionOf(Pivot pivot) {
    switch (pivot) {
        case Pivot::Left:
        case Pivot::Bottom:
            return 1.0f;
        case Pivot::Right:
        case Pivot::Top:
            return -1.0f;
        default:
            return 0.0f;
    }
}

bool IsHorizontalPivot(Pivot pivot) {
    return pivot == Pivot::Left || pivot == Pivot::Right;
}

// The next child index round the ring.
int32_t Wrapped(int64_t index, int32_t count) {
    // Callers step by one, so one correction is enough: with a count of 5, index 5 gives 0 and -1
    // gives 4.
    if (index >= count) return 0;
    if (index < 0) return count - 1;
    return static_cast<int32_t>(index);
}

}  // namespace

// Reads the widget afresh on each call, so a size changed by the item callback shows at once. A
// child without a widget counts as 0.
float UIDynamicSizeWrapContent::ItemSize(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return 0.0f;
    auto widget = m_children[static_cast<size_t>(index)]->Owner()->GetComponent<uikit::UIWidget>();
    if (!widget) return 0.0f;
    return static_cast<float>(m_horizontal ? widget->Width() : widget->Height());
}

bool UIDynamicSizeWrapContent::UsableRing() const {
    return m_MaxItemCount > 0 && static_cast<size_t>(m_MaxItemCount) <= m_children.size();
}

void UIDynamicSizeWrapContent::WarnOfRing() const {
    if (UsableRing()) return;
    LMDebuger::LogError(std::string("UIDynamicSizeWrapContent '") + Name() + "': the item count " +
                        std::to_string(m_MaxItemCount) + " is not within 1 to the " +
                        std::to_string(m_children.size()) + " children; the list will not recycle.");
}

bool UIDynamicSizeWrapContent::Addressable(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_children.size();
}

void UIDynamicSizeWrapContent::Listen() {
    // The panel runs this list's pass alone, as the scripts expect when they
    // re-initialise a list on a panel another list used before.
    if (uikit::UIPanel* panel = Panel(); panel && ScrollView()) panel->onClipMove.Clear();
    ListenToClipMoves();
}

void UIDynamicSizeWrapContent::Init(int32_t maxItemCount) {
    if (!CacheScrollView()) return;
    m_MaxItemCount = maxItemCount;
    SortBasedOnScrollMovement();
    // Must follow the sort, since the count is checked against the children collected there.
    WarnOfRing();
    WrapContent();
    Listen();
    m_firstTime = false;
}

void UIDynamicSizeWrapContent::InitWithScrollToTarget(int32_t maxItemCount, int32_t scrollToStartIndex,
                                                      int32_t scrollToEndIndex) {
    if (!CacheScrollView()) return;
    m_MaxItemCount = maxItemCount;
    SortWithoutResetChildren();
    WarnOfRing();
    Listen();
    m_firstTime = false;
    m_CurStartIndex = scrollToStartIndex;
    m_CurEndIndex = scrollToEndIndex;
    // Child 0 is taken to show scrollToStartIndex and the last child scrollToEndIndex. Positions
    // stay as they were, and the callback runs only if the pass below makes a step.
    m_CurStartItemIndex = 0;
    m_CurEndItemIndex = static_cast<int32_t>(m_children.size()) - 1;
    WrapContent();
}

void UIDynamicSizeWrapContent::SortBasedOnScrollMovement() {
    if (!CacheScrollView()) return;
    CollectChildren();
    HoldChildren();
    ResetChildPositions();
}

void UIDynamicSizeWrapContent::SortWithoutResetChildren() {
    if (!CacheScrollView()) return;
    CollectChildren();
    HoldChildren();
}

void UIDynamicSizeWrapContent::ResetChildPositions() {
    auto view = ScrollView();
    const Pivot pivot = view ? view->contentPivot : Pivot::Center;
    const float direction = DirectionOf(pivot);
    const int axis = IsHorizontalPivot(pivot) ? 0 : 1;
    for (size_t i = 0; i < m_children.size(); ++i) {
        host::Transform& t = *m_children[i];
        if (i == 0) {
            t.localPosition = glm::vec3(0.0f);
            continue;
        }
        if (direction == 0.0f) continue;
        glm::vec3 next(0.0f);
        // Each child starts where the one before it ends: sizes 100, 60 and 80 under a Top pivot
        // give y positions 0, -100 and -160.
        next[axis] = m_children[i - 1]->localPosition[axis] + direction * ItemSize(static_cast<int>(i - 1));
        t.localPosition = next;
    }
    const auto n = static_cast<int32_t>(m_children.size());
    m_CurStartIndex = 0;
    // With no children the end becomes -1, which Addressable refuses.
    m_CurEndIndex = n - 1;
    m_CurStartItemIndex = 0;
    m_CurEndItemIndex = n - 1;
}

void UIDynamicSizeWrapContent::Show(int index, int dataIndex) {
    // The index is not checked here; both steps test it with Addressable first.
    if (onInitializeItem) onInitializeItem(m_children[static_cast<size_t>(index)]->Owner(), index, dataIndex);
}

bool UIDynamicSizeWrapContent::ForwardStep(float total, float direction) {
    // Widened to 64 bits so that an end index of INT32_MAX is refused instead of overflowing.
    const int64_t r = static_cast<int64_t>(m_CurEndIndex) + 1;
    if (!UsableRing() || !Addressable(m_CurStartItemIndex) || r > INT32_MAX || !InRange(static_cast<int>(r)))
        return false;
    const int index = m_CurStartItemIndex;
    Show(index, static_cast<int>(r));
    const int axis = m_horizontal ? 0 : 1;
    // Moves the start child past the end child. With sizes 100, 60 and 80 under Top, child 0 goes
    // from 0 to -240, where child 2 ends. Its own new size needs no correction, because the
    // position marks the edge where the item begins.
    m_children[static_cast<size_t>(index)]->localPosition[axis] += direction * total;
    m_CurStartIndex += 1;
    m_CurEndIndex += 1;
    m_CurStartItemIndex = Wrapped(static_cast<int64_t>(m_CurStartItemIndex) + 1, m_MaxItemCount);
    m_CurEndItemIndex = Wrapped(static_cast<int64_t>(m_CurEndItemIndex) + 1, m_MaxItemCount);
    return true;
}

bool UIDynamicSizeWrapContent::BackwardStep(float total, float direction) {
    const int64_t r = static_cast<int64_t>(m_CurStartIndex) - 1;
    if (!UsableRing() || !Addressable(m_CurEndItemIndex) || r < INT32_MIN || !InRange(static_cast<int>(r)))
        return false;
    const int index = m_CurEndItemIndex;
    // Measured before Show, because the callback may resize the item.
    const float before = ItemSize(index);
    Show(index, static_cast<int>(r));
    const float after = ItemSize(index);
    // The total is the one measured at the start of the pass; the item's
    // own change of size is made up for here.
    const int axis = m_horizontal ? 0 : 1;
    // With a total of 240 under Top, an end child at -160 that shrinks from 80 to 50 moves by 240
    // - 30 = 210 to 50, so it ends at 0, where the old start child begins.
    m_children[static_cast<size_t>(index)]->localPosition[axis] -= direction * (total - (before - after));
    m_CurStartIndex -= 1;
    m_CurEndIndex -= 1;
    // The moved child becomes the start and its predecessor the end: in a ring of 5, start 0 and
    // end 4 become 4 and 3.
    m_CurStartItemIndex = Wrapped(static_cast<int64_t>(m_CurStartItemIndex) - 1, m_MaxItemCount);
    m_CurEndItemIndex = Wrapped(static_cast<int64_t>(m_CurEndItemIndex) - 1, m_MaxItemCount);
    return true;
}

void UIDynamicSizeWrapContent::WrapContent() {
    auto view = ScrollView();
    uikit::UIPanel* panel = Panel();
    if (!view || view->IsDestroyed() || !panel) return;
    float total = 0.0f;
    for (size_t i = 0; i < m_children.size(); ++i) total += ItemSize(static_cast<int>(i));
    const int axis = m_horizontal ? 0 : 1;
    const float viewSize = panel->GetViewSize()[axis];
    const float off = panel->ClipOffset()[axis];
    // Items that all fit in the view need no recycling, and the view's restriction stays as it
    // was.
    if (total <= viewSize) return;

    const Pivot pivot = view->contentPivot;
    const float direction = DirectionOf(pivot);
    auto along = [&](int index) {
        return Addressable(index) ? m_children[static_cast<size_t>(index)]->localPosition[axis] : 0.0f;
    };
    // Towards +x or +y the far edge of the view is off + view; towards -x
    // or -y it is off - view.
    auto forwardWanted = [&] {
        const float end = along(m_CurEndItemIndex);
        // Another item is wanted once the end item begins inside the far edge. Under Top with off
        // -100 and a view of 300 the edge is -400, so an end item at -380 asks for a step.
        return direction > 0 ? off >= 0 && end < off + viewSize : off <= 0 && end > off - viewSize;
    };
    auto backwardWanted = [&] {
        const float start = along(m_CurStartItemIndex);
        switch (pivot) {
            case Pivot::Left:
                return start > off;
            case Pivot::Bottom:
                return (off >= 0 && start > off) || (off < 0 && start > 0);
            default:
                // Right and Top: an earlier item is wanted when the start item begins past the
                // near edge, such as -240 with off -200. With off above 0 the start is compared
                // with 0 instead, so a start item at 0 asks for nothing.
                return (off <= 0 && start < off) || (off > 0 && start < 0);
        }
    };

    bool moved = true;
    if (direction == 0.0f) {
        moved = true;
    } else if (IsHorizontalPivot(pivot)) {
        if (forwardWanted())
            moved = ForwardStep(total, direction);
        else
            moved = backwardWanted() && BackwardStep(total, direction);
    } else {
        bool refused = false;
        if (forwardWanted()) refused = !ForwardStep(total, direction);
        // Evaluated after the forward step, so it sees the indices and positions that step left.
        const bool stepped = backwardWanted() && BackwardStep(total, direction);
        moved = stepped && !refused;
    }
    view->restrictWithinPanel = !moved;
    // Children may have moved or changed size in this pass, so bounds measured earlier may no
    // longer hold.
    view->InvalidateBounds();
}

}  // namespace FrameWork
