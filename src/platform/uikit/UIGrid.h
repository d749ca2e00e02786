#pragma once
#include <vector>

#include "platform/uikit/UILayoutBase.h"
#include "platform/uikit/UIWidget.h"

namespace uikit {

enum class GridArrangement { Horizontal = 0, Vertical = 1, CellSnap = 2 };

// Lays its children out in cells of equal size, `maxPerLine` to a line
// (0: one line), from its origin right and down; the pivot moves the whole
// block so that its pivot point sits on the origin. CellSnap only snaps
// each child to the nearest cell.
// Template fields: "arrangement", "sorting", "pivot", "maxPerLine",
// "cellWidth", "cellHeight", "hideInactive", "keepWithinPanel".
class UIGrid : public UILayoutBase {
public:
    GridArrangement Arrangement() const { return m_arrangement; }
    // Outside Horizontal (0) to CellSnap (2): std::invalid_argument, no change.
    void SetArrangement(int arrangement);
    Pivot GetPivot() const { return m_pivot; }
    void SetPivot(int pivot);
    int MaxPerLine() const { return m_maxPerLine; }
    void SetMaxPerLine(int count);
    float CellWidth() const { return m_cellWidth; }
    float CellHeight() const { return m_cellHeight; }
    // Negative: std::invalid_argument, no change.
    void SetCellWidth(float width);
    void SetCellHeight(float height);

    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    void Layout(const std::vector<host::Transform*>& children) override;

private:
    GridArrangement m_arrangement = GridArrangement::Horizontal;
    Pivot m_pivot = Pivot::TopLeft;
    int m_maxPerLine = 0;
    float m_cellWidth = 200;
    float m_cellHeight = 200;
};

Pivot CheckedPivot(int pivot, const char* field);

}  // namespace uikit
