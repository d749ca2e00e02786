/*
 * Places children in a grid whose column widths and row heights follow their content. Layout works
 * in passes: it measures the children and gathers the largest size per column and row, sums these
 * into starting offsets, then moves the children. Settings pass through the Checked helpers both
 * from the setters and from ReadFields, so Layout can count on columns that are not negative and a
 * known direction.
 */
#include "platform/uikit/UITable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/host/JsonFields.h"
#include "platform/host/SceneObject.h"
#include "platform/uikit/UIWidget.h"
#include "platform/uikit/UikitFields.h"

namespace uikit {

namespace {

// Returns the value it checked, so a caller can assign the result directly; on a throw the
// assignment never happens and the old value stays.
int CheckedColumns(int columns) {
    if (columns < 0)
        throw std::invalid_argument("Failed to set the table columns to " + std::to_string(columns) +
                                    ": it is not negative.");
    return columns;
}

TableDirection CheckedDirection(int direction) {
    if (direction < 0 || direction > static_cast<int>(TableDirection::Up))
        throw std::invalid_argument("Failed to set the table direction to " + std::to_string(direction) +
                                    ": it is Down 0 or Up 1.");
    return static_cast<TableDirection>(direction);
}

glm::vec2 CheckedPadding(const glm::vec2& padding) {
    CheckedSize(padding.x, "padding");
    CheckedSize(padding.y, "padding");
    return padding;
}

}  // namespace

void UITable::SetColumns(int columns) {
    m_columns = CheckedColumns(columns);
}
void UITable::SetDirection(int direction) {
    m_direction = CheckedDirection(direction);
}
void UITable::SetPadding(const glm::vec2& padding) {
    m_padding = CheckedPadding(padding);
}

// Children fill a row before the next begins: child i goes to column i % columns and row i /
// columns. An empty list is skipped, as with 0 columns set the count would become 0 and the
// division would fail.
void UITable::Layout(const std::vector<host::Transform*>& children) {
    const size_t n = children.size();
    if (n > 0) {
        const size_t columns = m_columns > 0 ? static_cast<size_t>(m_columns) : n;
        // Rounds up so that a partly filled last row counts: 7 children in 3 columns give (7 + 2)
        // / 3 = 3 rows.
        const size_t rows = (n + columns - 1) / columns;
        std::vector<host::Bounds> bounds;
        bounds.reserve(n);
        std::vector<float> widths(columns, 0.0f);
        std::vector<float> heights(rows, 0.0f);
        for (size_t i = 0; i < n; ++i) {
            // Measures a child relative to itself, so its present position does not enter the
            // result and repeated layouts do not drift.
            bounds.push_back(
                UIWidget::CalculateRelativeWidgetBounds(*children[i], *children[i], !hideInactive));
            widths[i % columns] = std::max(widths[i % columns], bounds.back().Size().x);
            heights[i / columns] = std::max(heights[i / columns], bounds.back().Size().y);
        }
        // Where each column and row begins, padding included.
        std::vector<float> left(columns, 0.0f);
        std::vector<float> top(rows, 0.0f);
        // Padding counts on both sides of a cell: with a first column 40 wide and padding 5, the
        // second begins at 50 and its content at 55.
        for (size_t c = 1; c < columns; ++c) left[c] = left[c - 1] + widths[c - 1] + 2 * m_padding.x;
        for (size_t r = 1; r < rows; ++r) top[r] = top[r - 1] + heights[r - 1] + 2 * m_padding.y;
        for (size_t i = 0; i < n; ++i) {
            const host::Bounds& b = bounds[i];
            const float start = top[i / columns] + m_padding.y;
            glm::vec3 p = children[i]->localPosition;
            // Subtracting the minimum lines up the content's edge and not the child's origin.
            // Bounds from -20 to 20 in the first column with padding 5 give x 25, so the content
            // spans 5 to 45.
            p.x = left[i % columns] + m_padding.x - b.Min().x;
            // Down hangs the content's top edge at -start, Up stands its bottom edge on start. For
            // bounds from -10 to 10 and a start of 5, y is -15 or 15.
            p.y = m_direction == TableDirection::Down ? -start - b.Max().y : start - b.Min().y;
            children[i]->localPosition = p;
        }
    }
}

void UITable::DumpInto(nlohmann::ordered_json& out) const {
    out["columns"] = m_columns;
    out["direction"] = static_cast<int>(m_direction);
    out["padding"] = ToJson(m_padding);
    DumpCommon(out);
}

// Reads and checks the table's values into locals before assigning them, so a bad value leaves
// columns, direction and padding as they were. The current values serve as fallbacks for missing
// keys.
void UITable::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    host::Component::ReadFields(fields, context);
    const int columns = CheckedColumns(host::IntegerField<int>(fields, "columns", m_columns));
    const auto direction =
        CheckedDirection(host::IntegerField<int>(fields, "direction", static_cast<int>(m_direction)));
    const Common common = ReadCommon(fields);
    glm::vec2 padding = m_padding;
    ReadVec2(fields, "padding", padding);
    m_padding = CheckedPadding(padding);
    m_columns = columns;
    m_direction = direction;
    ApplyCommon(common);
}

nlohmann::json UITable::WriteFields() const {
    nlohmann::json out = {
        {"columns", m_columns}, {"direction", static_cast<int>(m_direction)}, {"padding", ToJson(m_padding)}};
    WriteCommon(out);
    return out;
}

}  // namespace uikit
