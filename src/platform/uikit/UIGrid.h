#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

enum class GridArrangement { Horizontal = 0, Vertical = 1, CellSnap = 2 };
enum class GridSorting { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

// The grid's orders, which other layouts sort by too: by object name, by x
// (left first), by y (top first).
bool SortByName(const host::Transform* a, const host::Transform* b);
bool SortHorizontal(const host::Transform* a, const host::Transform* b);
bool SortVertical(const host::Transform* a, const host::Transform* b);
using ChildOrder = std::function<bool(const host::Transform*, const host::Transform*)>;
// The direct children of `parent` in child order (active ones only with
// `hideInactive`), stably sorted by `sorting` (`custom` for Custom).
std::vector<host::Transform*> SortedChildren(host::Transform& parent, bool hideInactive, GridSorting sorting,
                                             const ChildOrder& custom);

// Lays its children out in cells of equal size, `maxPerLine` to a line
// (0: one line), from its origin right and down; the pivot moves the whole
// block so that its pivot point sits on the origin. CellSnap only snaps
// each child to the nearest cell.
// Template fields: "arrangement", "sorting", "pivot", "maxPerLine",
// "cellWidth", "cellHeight", "hideInactive", "keepWithinPanel".
class UIGrid : public host::Component, public UIDumpSource {
public:
    GridArrangement Arrangement() const { return m_arrangement; }
    // Outside Horizontal (0) to CellSnap (2): std::invalid_argument, no change.
    void SetArrangement(int arrangement);
    GridSorting Sorting() const { return m_sorting; }
    void SetSorting(int sorting);
    Pivot GetPivot() const { return m_pivot; }
    void SetPivot(int pivot);
    int MaxPerLine() const { return m_maxPerLine; }
    void SetMaxPerLine(int count);
    float CellWidth() const { return m_cellWidth; }
    float CellHeight() const { return m_cellHeight; }
    // Negative: std::invalid_argument, no change.
    void SetCellWidth(float width);
    void SetCellHeight(float height);
    bool hideInactive = false;
    bool keepWithinPanel = false;
    // Reposition at the next frame.
    bool repositionNow = false;
    ChildOrder onCustomSort;
    // The reposition notice, after every layout.
    UIEventDelegateList onReposition;

    std::vector<host::Transform*> GetChildList();
    void Reposition();

    void OnStart() override;
    void OnUpdate() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    GridArrangement m_arrangement = GridArrangement::Horizontal;
    GridSorting m_sorting = GridSorting::None;
    Pivot m_pivot = Pivot::TopLeft;
    int m_maxPerLine = 0;
    float m_cellWidth = 200;
    float m_cellHeight = 200;
};

// Range checks shared by the layouts' setters and template readers.
GridSorting CheckedSorting(int sorting);
Pivot CheckedPivot(int pivot, const char* field);
float CheckedSize(float size, const char* field);

// Keeps the laid-out object inside its panel's clip area at once and lets
// the panel's scroll view measure again.
void KeepWithinPanel(host::Transform& laidOut);

}  // namespace uikit
