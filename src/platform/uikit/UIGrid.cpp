/*
 * Places children by writing their local positions: either in lines of equal cells, shifted as a
 * block by the pivot, or, in CellSnap, each to the nearest multiple of the cell size. Numbers from
 * scripts and templates pass a check before they are stored, so Layout works from the fields
 * without checking them again. The setters here only store; a changed setting shows in the
 * positions the next time Layout runs.
 */
#include "platform/uikit/UIGrid.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

// The check comes before the cast because a cast to an enum also accepts numbers that have no
// enumerator. `field` is used only in the error text, so each caller can name its own key.
Pivot CheckedPivot(int pivot, const char* field) {
    if (pivot < 0 || pivot > static_cast<int>(Pivot::BottomRight))
        throw std::invalid_argument(std::string("Failed to set '") + field + "' to " + std::to_string(pivot) +
                                    ": it is a pivot from TopLeft 0 to BottomRight 8.");
    return static_cast<Pivot>(pivot);
}

namespace {

GridArrangement CheckedArrangement(int arrangement) {
    if (arrangement < 0 || arrangement > static_cast<int>(GridArrangement::CellSnap))
        throw std::invalid_argument("Failed to set the grid arrangement to " + std::to_string(arrangement) +
                                    ": it is Horizontal 0, Vertical 1 or CellSnap 2.");
    return static_cast<GridArrangement>(arrangement);
}

// Zero passes on purpose: Layout takes it as one line that never wraps.
int CheckedPerLine(int count) {
    if (count < 0)
        throw std::invalid_argument("Failed to set 'maxPerLine' to " + std::to_string(count) +
                                    ": it is not negative.");
    return count;
}

}  // namespace

// The check throws before the assignment, so a refused number leaves the old arrangement in place.
void UIGrid::SetArrangement(int arrangement) {
    m_arrangement = CheckedArrangement(arrangement);
}
void UIGrid::SetPivot(int pivot) {
    m_pivot = CheckedPivot(pivot, "pivot");
}
void UIGrid::SetMaxPerLine(int count) {
    m_maxPerLine = CheckedPerLine(count);
}
void UIGrid::SetCellWidth(float width) {
    m_cellWidth = CheckedSize(width, "cellWidth");
}
void UIGrid::SetCellHeight(float height) {
    m_cellHeight = CheckedSize(height, "cellHeight");
}

void UIGrid::Layout(const std::vector<host::Transform*>& children) {
    if (m_arrangement == GridArrangement::CellSnap) {
        for (auto* t : children) {
            glm::vec3 p = t->localPosition;
            // With a cell width of 200, x = 290 gives 1.45, rounds to 1 and lands on 200, while
            // 310 lands on 400. A size of zero leaves that axis alone, which also avoids a
            // division by zero.
            if (m_cellWidth > 0) p.x = std::nearbyint(p.x / m_cellWidth) * m_cellWidth;
            if (m_cellHeight > 0) p.y = std::nearbyint(p.y / m_cellHeight) * m_cellHeight;
            t->localPosition = p;
        }
    } else {
        // Cell (column, row) of each child, counted along the line first.
        int along = 0;
        int line = 0;
        int columns = 0;
        int rows = 0;
        const bool horizontal = m_arrangement == GridArrangement::Horizontal;
        for (auto* t : children) {
            // `along` counts within a line and `line` counts the lines; Vertical swaps their
            // roles, so its lines are columns.
            const int column = horizontal ? along : line;
            const int row = horizontal ? line : along;
            // Rows go down, so y is negative; z is kept because the grid orders nothing in depth.
            t->localPosition = {m_cellWidth * static_cast<float>(column),
                                -m_cellHeight * static_cast<float>(row), t->localPosition.z};
            // The largest extent is kept because the last line may be shorter than the others.
            columns = std::max(columns, column + 1);
            rows = std::max(rows, row + 1);
            // Five children at three per horizontal line get (0,0), (1,0), (2,0), (0,1), (1,1), so
            // columns is 3 and rows is 2.
            if (++along >= m_maxPerLine && m_maxPerLine > 0) {
                along = 0;
                ++line;
            }
        }
        if (m_pivot != Pivot::TopLeft && !children.empty()) {
            const glm::vec2 po = UIWidget::PivotOffsetOf(m_pivot);
            const float right = m_cellWidth * static_cast<float>(columns - 1);
            const float bottom = -m_cellHeight * static_cast<float>(rows - 1);
            // The block is measured between the first and last cell positions, not their outer
            // edges. Three columns and two rows of 200 give right 400 and bottom -200; an offset
            // of (0.5, 0.5) makes the shift (200, -100), so the first child moves to (-200, 100).
            const glm::vec2 shift(right * po.x, bottom + (0.0f - bottom) * po.y);
            for (auto* t : children) t->localPosition -= glm::vec3(shift, 0.0f);
        }
    }
}

void UIGrid::DumpInto(nlohmann::ordered_json& out) const {
    out["arrangement"] = static_cast<int>(m_arrangement);
    DumpCommon(out);
    out["pivot"] = static_cast<int>(m_pivot);
    out["maxPerLine"] = m_maxPerLine;
    out["cellWidth"] = m_cellWidth;
    out["cellHeight"] = m_cellHeight;
}

// Everything is read and checked into locals before the grid's own members change, so a bad field
// throws without leaving half of the new settings applied. The current values serve as fallbacks.
void UIGrid::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    const auto arrangement =
        CheckedArrangement(host::IntegerField<int>(fields, "arrangement", static_cast<int>(m_arrangement)));
    const Common common = ReadCommon(fields);
    const auto pivot =
        CheckedPivot(host::IntegerField<int>(fields, "pivot", static_cast<int>(m_pivot)), "pivot");
    const int perLine = CheckedPerLine(host::IntegerField<int>(fields, "maxPerLine", m_maxPerLine));
    float width = m_cellWidth;
    float height = m_cellHeight;
    ReadFloat(fields, "cellWidth", width);
    ReadFloat(fields, "cellHeight", height);
    width = CheckedSize(width, "cellWidth");
    height = CheckedSize(height, "cellHeight");
    m_cellWidth = width;
    m_cellHeight = height;
    m_arrangement = arrangement;
    m_pivot = pivot;
    m_maxPerLine = perLine;
    ApplyCommon(common);
}

// Enums are written as the whole numbers that ReadFields takes back and checks.
nlohmann::json UIGrid::WriteFields() const {
    nlohmann::json out = {{"arrangement", static_cast<int>(m_arrangement)},
                          {"pivot", static_cast<int>(m_pivot)},
                          {"maxPerLine", m_maxPerLine},
                          {"cellWidth", m_cellWidth},
                          {"cellHeight", m_cellHeight}};
    WriteCommon(out);
    return out;
}

}  // namespace uikit
