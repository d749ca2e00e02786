#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/uikit/UILayoutBase.h"

namespace uikit {

enum class TableDirection { Down = 0, Up = 1 };

// Lays its children out in rows and columns sized by their content: each
// column as wide as its widest child, each row as tall as its tallest, with
// `padding` around every child; `columns` to a row (0: one row). Rows go
// down from the origin, or up with Up.
// Template fields: "columns", "direction", "sorting", "padding",
// "hideInactive", "keepWithinPanel".
class UITable : public UILayoutBase {
public:
    int Columns() const { return m_columns; }
    // Negative: std::invalid_argument, no change.
    void SetColumns(int columns);
    TableDirection Direction() const { return m_direction; }
    void SetDirection(int direction);
    const glm::vec2& Padding() const { return m_padding; }
    // A negative side: std::invalid_argument, no change.
    void SetPadding(const glm::vec2& padding);
    UITable() { hideInactive = true; }

    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

protected:
    void Layout(const std::vector<host::Transform*>& children) override;

private:
    int m_columns = 0;
    TableDirection m_direction = TableDirection::Down;
    glm::vec2 m_padding{0.0f};
};

}  // namespace uikit
