#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/uikit/UIDump.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIGrid.h"

namespace uikit {

enum class TableDirection { Down = 0, Up = 1 };

// Lays its children out in rows and columns sized by their content: each
// column as wide as its widest child, each row as tall as its tallest, with
// `padding` around every child; `columns` to a row (0: one row). Rows go
// down from the origin, or up with Up.
// Template fields: "columns", "direction", "sorting", "padding",
// "hideInactive", "keepWithinPanel".
class UITable : public host::Component, public UIDumpSource {
public:
    int Columns() const { return m_columns; }
    // Negative: std::invalid_argument, no change.
    void SetColumns(int columns);
    TableDirection Direction() const { return m_direction; }
    void SetDirection(int direction);
    GridSorting Sorting() const { return m_sorting; }
    void SetSorting(int sorting);
    const glm::vec2& Padding() const { return m_padding; }
    // A negative side: std::invalid_argument, no change.
    void SetPadding(const glm::vec2& padding);
    bool hideInactive = true;
    bool keepWithinPanel = false;
    bool repositionNow = false;
    ChildOrder onCustomSort;
    UIEventDelegateList onReposition;

    std::vector<host::Transform*> GetChildList();
    void Reposition();

    void OnStart() override;
    void OnUpdate() override;
    void DumpInto(nlohmann::ordered_json& out) const override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    int m_columns = 0;
    TableDirection m_direction = TableDirection::Down;
    GridSorting m_sorting = GridSorting::None;
    glm::vec2 m_padding{0.0f};
};

}  // namespace uikit
