#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/TableColumns.h"
#include "content/TableData.h"

namespace FrameWork {

// One row of a data table: cells by column name, keyed by the text of its
// first cell. A column can be present with a null cell (a column of a type
// the loader does not know); HasValue is then true and Get answers null. A
// loaded row reads its cells from its table's shared columns and cell
// chunks; cells added later are kept by the row itself and win.
class TableRecord {
public:
    TableRecord() = default;
    explicit TableRecord(int capacity);

    // The cell of that column, or null.
    std::shared_ptr<TableData> Get(std::string_view column) const;
    bool HasValue(std::string_view column) const;
    // Adds the cell, or replaces the one under the same name.
    void AddValue(const std::string& column, std::shared_ptr<TableData> cell);

    const std::string& MainKey() const { return m_mainKey; }
    void MainKey(std::string key) { m_mainKey = std::move(key); }

    // Disposes every cell and drops the cells; using the row afterwards
    // raises NullObjectError.
    void Dispose();

private:
    friend class TableCsvReader;
    friend class TableBinaryReader;
    // A loaded row whose cells lie from `cells` on, in chunks kept by `owner`.
    TableRecord(std::shared_ptr<const TableColumns> columns, std::shared_ptr<void> owner, TableData* cells)
        : m_columns(std::move(columns)), m_cellOwner(std::move(owner)), m_cells(cells) {}
    // How many of the columns the row has (a short CSV row has fewer).
    void Filled(size_t columns) { m_filled = static_cast<uint32_t>(columns); }

    using Added = std::vector<std::pair<std::string, std::shared_ptr<TableData>>>;
    void CheckLive(const char* operation) const;
    const std::pair<std::string, std::shared_ptr<TableData>>* FindAdded(std::string_view column) const;
    // The loaded column shown under that name, or npos.
    size_t LoadedColumn(std::string_view column) const;

    std::shared_ptr<const TableColumns> m_columns;
    std::shared_ptr<void> m_cellOwner;
    TableData* m_cells = nullptr;
    uint32_t m_filled = 0;
    bool m_disposed = false;
    std::unique_ptr<Added> m_added;
    std::string m_mainKey;
};

}  // namespace FrameWork
