#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/TableData.h"

namespace FrameWork {

// One row of a data table: cells by column name, keyed by the text of its
// first cell. A column can be present with a null cell (a column of a type
// the loader does not know); HasValue is then true and Get answers null.
class TableRecord {
public:
    // Column names are shared by every row of a table, so a loaded table
    // holds each name once rather than once per cell.
    using ColumnName = std::shared_ptr<const std::string>;

    TableRecord() : m_datas(std::in_place) {}
    explicit TableRecord(int capacity);

    // The cell of that column, or null.
    std::shared_ptr<TableData> Get(std::string_view column) const;
    bool HasValue(std::string_view column) const;
    // Adds the cell, or replaces the one under the same name.
    void AddValue(const std::string& column, std::shared_ptr<TableData> cell);
    void AddValue(const ColumnName& column, std::shared_ptr<TableData> cell);

    const std::string& MainKey() const { return m_mainKey; }
    void MainKey(std::string key) { m_mainKey = std::move(key); }

    // Disposes every cell and drops the cells; using the row afterwards
    // raises NullObjectError.
    void Dispose();

private:
    friend class TableCsvReader;
    friend class TableBinaryReader;
    // For the loaders, which know the name is not in the row yet.
    void AppendNew(const ColumnName& column, std::shared_ptr<TableData> cell) {
        m_datas->push_back(Entry{column, std::move(cell)});
    }

    struct Entry {
        ColumnName name;
        std::shared_ptr<TableData> cell;
    };
    const std::vector<Entry>& Cells(const char* operation) const;
    const Entry* Find(std::string_view column) const;

    std::optional<std::vector<Entry>> m_datas;
    std::string m_mainKey;
};

}  // namespace FrameWork
