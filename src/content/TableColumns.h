#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace FrameWork {

// The columns of a loaded table, shared by all its rows: the names in file
// order and where a row keeps each column's cell. A column whose type has no
// cells takes no place in a row. Immutable once made.
class TableColumns {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    // `hasCells[j]` tells whether column j's type makes cells.
    TableColumns(std::vector<std::string> names, const std::vector<bool>& hasCells);
    TableColumns(const TableColumns&) = delete;
    TableColumns& operator=(const TableColumns&) = delete;

    size_t Count() const { return m_names.size(); }
    // Cells in a row that has all its columns.
    size_t CellCount() const { return m_cellCount; }
    const std::string& Name(size_t column) const { return m_names[column]; }
    // Where a row keeps the cell of that column, or npos.
    size_t CellOf(size_t column) const { return m_cellOf[column]; }
    // The column a row with its first `filled` columns shows under that
    // name: of repeated names the last one, or npos.
    size_t Find(std::string_view name, size_t filled) const;

private:
    std::vector<std::string> m_names;
    std::vector<size_t> m_cellOf;
    std::vector<size_t> m_previous;                       // the column before with the same name, or npos
    std::unordered_map<std::string_view, size_t> m_last;  // views into m_names
    size_t m_cellCount = 0;
};

}  // namespace FrameWork
