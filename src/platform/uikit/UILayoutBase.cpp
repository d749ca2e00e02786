/*
 * Chooses and orders the children a layout places, hands them to the derived class's Layout, then
 * settles the result. Reposition is the one path for this: OnStart runs it once, and OnUpdate runs
 * it again whenever repositionNow is set. It gathers the list, lays it out, may pull the object
 * back into its panel, and raises onReposition last, so listeners see final positions. Template
 * loading has two steps: ReadCommon checks and returns values without touching the object, and
 * ApplyCommon stores them.
 */
#include "platform/uikit/UILayoutBase.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

bool SortByName(const host::Transform* a, const host::Transform* b) {
    return a->Owner()->Name() < b->Owner()->Name();
}

bool SortHorizontal(const host::Transform* a, const host::Transform* b) {
    return a->localPosition.x < b->localPosition.x;
}

// The comparison is reversed because y grows upwards: a child at y 10 comes before one at y -20.
bool SortVertical(const host::Transform* a, const host::Transform* b) {
    return a->localPosition.y > b->localPosition.y;
}

// The int is tested before the cast, so -1 or 5 throws and the switch in GetChildList meets only
// named values.
GridSorting CheckedSorting(int sorting) {
    if (sorting < 0 || sorting > static_cast<int>(GridSorting::Custom))
        throw std::invalid_argument("Failed to set the sorting to " + std::to_string(sorting) +
                                    ": it is None 0, Alphabetic 1, Horizontal 2, Vertical 3 or Custom 4.");
    return static_cast<GridSorting>(sorting);
}

// A NaN would pass a plain "size < 0" test, hence the isfinite check; zero is accepted.
float CheckedSize(float size, const char* field) {
    if (!std::isfinite(size) || size < 0)
        throw std::invalid_argument(std::string("Failed to set '") + field + "' to " + std::to_string(size) +
                                    ": it is not negative.");
    return size;
}

void UILayoutBase::SetSorting(int sorting) {
    m_sorting = CheckedSorting(sorting);
}

std::vector<host::Transform*> UILayoutBase::GetChildList() {
    std::vector<host::Transform*> list;
    for (const auto& child : transform().Children())
        if (!hideInactive || child->ActiveInHierarchy()) list.push_back(&child->transform());
    switch (m_sorting) {
        case GridSorting::Alphabetic:
            std::stable_sort(list.begin(), list.end(), SortByName);
            break;
        case GridSorting::Horizontal:
            std::stable_sort(list.begin(), list.end(), SortHorizontal);
            break;
        case GridSorting::Vertical:
            std::stable_sort(list.begin(), list.end(), SortVertical);
            break;
        case GridSorting::Custom:
            // Without a comparator the child order stays. One that is set must be a strict weak
            // ordering, as std::stable_sort requires.
            if (onCustomSort) std::stable_sort(list.begin(), list.end(), onCustomSort);
            break;
        case GridSorting::None:
            break;
    }
    return list;
}

void UILayoutBase::Reposition() {
    // Cleared before the layout, so a request made by Layout or by an onReposition listener
    // survives to the next update.
    repositionNow = false;
    Layout(GetChildList());
    if (keepWithinPanel) {
        if (UIPanel* panel = UIPanel::Find(transform())) {
            panel->ConstrainTargetToBounds(transform(), true);
            if (auto view = panel->Object()->GetComponent<UIScrollView>()) {
                view->InvalidateBounds();
                view->UpdateScrollbars(true);
            }
        }
    }
    onReposition.Execute(this);
}

void UILayoutBase::OnStart() {
    Reposition();
}

void UILayoutBase::OnUpdate() {
    if (repositionNow) Reposition();
}

UILayoutBase::Common UILayoutBase::ReadCommon(const nlohmann::json& fields) const {
    Common c{CheckedSorting(host::IntegerField<int>(fields, "sorting", static_cast<int>(m_sorting))),
             hideInactive, keepWithinPanel};
    ReadBool(fields, "hideInactive", c.hideInactive);
    ReadBool(fields, "keepWithinPanel", c.keepWithinPanel);
    return c;
}

void UILayoutBase::ApplyCommon(const Common& common) {
    m_sorting = common.sorting;
    hideInactive = common.hideInactive;
    keepWithinPanel = common.keepWithinPanel;
}

void UILayoutBase::WriteCommon(nlohmann::json& out) const {
    out["sorting"] = static_cast<int>(m_sorting);
    out["hideInactive"] = hideInactive;
    out["keepWithinPanel"] = keepWithinPanel;
}

void UILayoutBase::DumpCommon(nlohmann::ordered_json& out) const {
    out["sorting"] = static_cast<int>(m_sorting);
    out["hideInactive"] = hideInactive;
    out["keepWithinPanel"] = keepWithinPanel;
}

}  // namespace uikit
