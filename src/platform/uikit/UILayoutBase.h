#pragma once
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"

namespace uikit {

enum class GridSorting { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

// The grid's orders, which other layouts sort by too: by object name, by x
// (left first), by y (top first).
bool SortByName(const host::Transform* a, const host::Transform* b);
bool SortHorizontal(const host::Transform* a, const host::Transform* b);
bool SortVertical(const host::Transform* a, const host::Transform* b);
using ChildOrder = std::function<bool(const host::Transform*, const host::Transform*)>;

// What grids and tables share: which children they lay out and in what
// order, the reposition-now flag read every frame, keeping the result in
// the panel, and the reposition notice after every layout.
class UILayoutBase : public host::Component, public UIDumpSource {
public:
    GridSorting Sorting() const { return m_sorting; }
    // Outside None (0) to Custom (4): std::invalid_argument, no change.
    void SetSorting(int sorting);
    bool hideInactive = false;
    bool keepWithinPanel = false;
    // Reposition at the next frame.
    bool repositionNow = false;
    ChildOrder onCustomSort;
    UIEventDelegateList onReposition;

    // The direct children in child order (active ones only with
    // hideInactive), stably sorted by the sorting.
    std::vector<host::Transform*> GetChildList();
    void Reposition();

    void OnStart() override;
    void OnUpdate() override;

protected:
    virtual void Layout(const std::vector<host::Transform*>& children) = 0;
    // The shared fields: "sorting", "hideInactive", "keepWithinPanel".
    struct Common {
        GridSorting sorting;
        bool hideInactive;
        bool keepWithinPanel;
    };
    Common ReadCommon(const nlohmann::json& fields) const;
    void ApplyCommon(const Common& common);
    void WriteCommon(nlohmann::json& out) const;
    void DumpCommon(nlohmann::ordered_json& out) const;

private:
    GridSorting m_sorting = GridSorting::None;
};

// Range checks shared by the layouts' setters and template readers.
GridSorting CheckedSorting(int sorting);
float CheckedSize(float size, const char* field);

}  // namespace uikit
