/*
 * Lets a fixed set of child objects stand for a longer list by moving them from one end to the
 * other. CacheScrollView finds the panel, the view and the axis; a sort then fills m_children,
 * pins the same objects in m_held and lays them out itemSize apart. WrapContent shifts a child
 * that is more than half the list's length from the clip centre by that whole length and reports
 * its new index through UpdateItem. OnStart sorts, wraps and then subscribes, after which clip
 * moves of the panel call WrapContent again.
 */
#include "platform/uikit/UIRecyclingList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIGrid.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

// Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The clamp comes before the cast
// because converting a double outside the int range is undefined; a NaN or infinite value gives 0.
int RoundHalfEven(float value) {
    if (!std::isfinite(value)) return 0;
    const double r = std::nearbyint(static_cast<double>(value));
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

namespace {

int CheckedItemSize(int size) {
    if (size <= 0)
        throw std::invalid_argument("Failed to set the item size to " + std::to_string(size) +
                                    ": it is above 0.");
    return size;
}

}  // namespace

UIRecyclingList::~UIRecyclingList() = default;

// The check throws before the assignment, so a refused size leaves the old one in place.
void UIRecyclingList::SetItemSize(int size) {
    itemSize = CheckedItemSize(size);
}

// The returned pointer owns nothing: the lock ends with this call, so callers use it at once and
// don't store it.
UIPanel* UIRecyclingList::Panel() const {
    auto panel = m_panel.lock();
    return panel && !panel->IsDestroyed() ? panel.get() : nullptr;
}

// Both weak pointers are stored even when the result is false, and m_horizontal then keeps its
// earlier value.
bool UIRecyclingList::CacheScrollView() {
    UIPanel* panel = UIPanel::Find(transform());
    m_panel = panel ? std::static_pointer_cast<UIPanel>(panel->shared_from_this()) : nullptr;
    auto view = panel ? panel->Object()->GetComponent<UIScrollView>() : nullptr;
    m_scrollView = view;
    if (!view || view->IsDestroyed()) return false;
    if (view->Movement() == ScrollMovement::Horizontal) {
        m_horizontal = true;
        return true;
    }
    if (view->Movement() == ScrollMovement::Vertical) {
        m_horizontal = false;
        return true;
    }
    return false;
}

void UIRecyclingList::CollectChildren() {
    m_children.clear();
    for (const auto& child : transform().Children())
        if (!hideInactive || child->ActiveInHierarchy()) m_children.push_back(&child->transform());
}

// Has to follow each CollectChildren: m_children holds raw transforms, and these shared pointers
// are what keep them valid between sorts.
void UIRecyclingList::HoldChildren() {
    m_held.clear();
    for (auto* t : m_children) m_held.push_back(t->Owner()->shared_from_this());
}

void UIRecyclingList::SortAlphabetically() {
    if (!CacheScrollView()) return;
    CollectChildren();
    // The stable sort leaves children with equal names in their child order, so repeated sorts
    // give the same layout.
    std::stable_sort(m_children.begin(), m_children.end(), SortByName);
    HoldChildren();
    ResetChildPositions();
}

void UIRecyclingList::SortBasedOnScrollMovement() {
    if (!CacheScrollView()) return;
    CollectChildren();
    std::stable_sort(m_children.begin(), m_children.end(), m_horizontal ? SortHorizontal : SortVertical);
    HoldChildren();
    ResetChildPositions();
}

// Item i lands at i * itemSize along the axis and at 0 on the others. With a size of 100, item 3
// of a vertical list goes to y = -300 and is reported as real index -3.
void UIRecyclingList::ResetChildPositions() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        host::Transform& t = *m_children[i];
        // Widened before multiplying, so a large item size can't overflow int.
        const float along = static_cast<float>(static_cast<long long>(i) * itemSize);
        t.localPosition = m_horizontal ? glm::vec3(along, 0, 0) : glm::vec3(0, -along, 0);
        UpdateItem(t, static_cast<int>(i));
    }
}

// Guards the divisions by the item size, since itemSize is public and can be written without the
// setter's check. The flag keeps the frequent calls from flooding the log.
bool UIRecyclingList::UsableItemSize() {
    if (itemSize > 0) return true;
    if (!m_warnedSize) {
        m_warnedSize = true;
        host::Host::Current().Log(host::LogType::Warning, "Failed to wrap the recycling list '" + Name() +
                                                              "': the item size " + std::to_string(itemSize) +
                                                              " is not above 0.");
    }
    return false;
}

void UIRecyclingList::WrapContent() {
    auto view = ScrollView();
    UIPanel* panel = Panel();
    if (!view || !panel) {
        if (!CacheScrollView()) return;
        view = ScrollView();
        panel = Panel();
        if (!view || !panel) return;
    }
    if (!UsableItemSize()) return;
    const float size = static_cast<float>(itemSize);
    // Half the length of the whole set. Eight items of 100 give 400: with the centre at y = -430,
    // the item at y = 0 is 430 away, moves by 800 to y = -800 and becomes real index -8.
    const float extents = size * static_cast<float>(m_children.size()) * 0.5f;
    const Corners world = panel->WorldCorners();
    // One inverse for the four corners: this runs on every clip move.
    const glm::mat4 toLocal = transform().WorldToLocal();
    Corners corners;
    for (size_t i = 0; i < 4; ++i) corners[i] = glm::vec3(toLocal * glm::vec4(world[i], 1.0f));
    // Corners 0 and 2 are bottom-left and top-right, so their mean is the centre of the clip area
    // in the list's own space.
    const glm::vec3 centre = (corners[0] + corners[2]) * 0.5f;
    const int axis = m_horizontal ? 0 : 1;
    // One item size of margin on both sides keeps an item active until it is well outside the clip
    // area.
    const float low = corners[0][axis] - size;
    const float high = corners[2][axis] + size;
    const float clipAlong = panel->ClipOffset()[axis];
    const float ownAlong = transform().localPosition[axis];
    host::SceneObject* pressed = UIEventCamera::pressedObject();
    bool allWithinRange = true;
    for (size_t i = 0; i < m_children.size(); ++i) {
        host::Transform& t = *m_children[i];
        // A destroyed item still counts in extents, so the remaining ones keep their wrapping
        // distance and their slots.
        if (t.Owner()->IsDestroyed()) continue;
        float distance = t.localPosition[axis] - centre[axis];
        glm::vec3 candidate = t.localPosition;
        bool wraps = false;
        if (distance < -extents) {
            candidate[axis] += extents * 2.0f;
            wraps = true;
        } else if (distance > extents) {
            candidate[axis] -= extents * 2.0f;
            wraps = true;
        }
        if (wraps) {
            const int real = RoundHalfEven(candidate[axis] / size);
            // An item whose new index is outside the limits stays where it is. That marks an end
            // of the list and turns on the view's own restriction below.
            if (InRange(real)) {
                t.localPosition = candidate;
                distance = candidate[axis] - centre[axis];
                UpdateItem(t, static_cast<int>(i));
            } else {
                allWithinRange = false;
            }
        } else if (m_firstTime) {
            // On the first pass items that stay put are reported too; later passes report just
            // those that moved.
            UpdateItem(t, static_cast<int>(i));
        }
        // The pressed item is left out of culling, so it isn't switched off under the finger.
        if (cullContent && t.Owner() != pressed) {
            // Turns the distance from the centre back into a list coordinate that can be compared
            // with low and high. This relies on the centre being clipAlong - ownAlong along the
            // axis.
            const float seen = distance + clipAlong - ownAlong;
            t.Owner()->SetActive(seen > low && seen < high);
        }
    }
    // Overwritten on each wrap, so a value set elsewhere doesn't last. The bounds are dropped
    // because items may have moved or changed their active state.
    view->restrictWithinPanel = !allWithinRange;
    view->InvalidateBounds();
}

void UIRecyclingList::UpdateItem(host::Transform& item, int index) {
    if (!onInitializeItem || !UsableItemSize()) return;
    const float size = static_cast<float>(itemSize);
    const int real = m_horizontal ? RoundHalfEven(item.localPosition.x / size)
                                  : RoundHalfEven(item.localPosition.y / size);
    onInitializeItem(item.Owner(), index, real);
}

// The old subscription goes first, so calling this again doesn't make one clip move wrap twice.
// The handler holds a weak pointer, so the panel doesn't keep the list alive.
void UIRecyclingList::ListenToClipMoves() {
    UIPanel* panel = Panel();
    if (!panel || ScrollView() == nullptr) return;
    if (auto old = m_listenedPanel.lock()) old->onClipMove.Remove(m_clipMoveId);
    std::weak_ptr<UIRecyclingList> self = std::static_pointer_cast<UIRecyclingList>(shared_from_this());
    m_clipMoveId = panel->onClipMove.Add([self](UIPanel&) {
        if (auto list = self.lock(); list && !list->IsDestroyed()) list->WrapContent();
    });
    m_listenedPanel = std::static_pointer_cast<UIPanel>(panel->shared_from_this());
}

void UIRecyclingList::OnStart() {
    SortBasedOnScrollMovement();
    WrapContent();
    ListenToClipMoves();
    // Cleared last, because the WrapContent above relies on it to report unmoved items.
    m_firstTime = false;
}

void UIRecyclingList::OnDestroy() {
    if (auto old = m_listenedPanel.lock()) old->onClipMove.Remove(m_clipMoveId);
    m_held.clear();
    m_children.clear();
}

void UIRecyclingList::DumpInto(nlohmann::ordered_json& out) const {
    out["itemSize"] = itemSize;
    out["cullContent"] = cullContent;
    out["minIndex"] = minIndex;
    out["maxIndex"] = maxIndex;
    out["hideInactive"] = hideInactive;
    out["horizontal"] = m_horizontal;
    out["items"] = static_cast<int>(m_children.size());
}

// Reads into locals and assigns at the end, so a size that is refused leaves the list's own fields
// unchanged.
void UIRecyclingList::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    const int size = CheckedItemSize(host::IntegerField<int>(fields, "itemSize", itemSize));
    const int low = host::IntegerField<int>(fields, "minIndex", minIndex);
    const int high = host::IntegerField<int>(fields, "maxIndex", maxIndex);
    bool cull = cullContent;
    bool hide = hideInactive;
    ReadBool(fields, "cullContent", cull);
    ReadBool(fields, "hideInactive", hide);
    itemSize = size;
    minIndex = low;
    maxIndex = high;
    cullContent = cull;
    hideInactive = hide;
}

nlohmann::json UIRecyclingList::WriteFields() const {
    return {{"itemSize", itemSize},
            {"cullContent", cullContent},
            {"minIndex", minIndex},
            {"maxIndex", maxIndex},
            {"hideInactive", hideInactive}};
}

}  // namespace uikit
