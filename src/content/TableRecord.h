#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/TableCells.h"
#include "content/TableData.h"

namespace FrameWork {

// One row of a data table: cells by column name, keyed by the text of its
// first cell. A column can be present with a null cell (a column of a type
// the loader does not know); HasValue is then true and Get answers null. A
// loaded row keeps its cells as bytes in its table's shared cells and makes
// each cell object the first time it is asked for, then answers that same
// object; cells added later are kept by the row itself and win.
class TableRecord {
public:
    TableRecord() = default;
    explicit TableRecord(int capacity);

    // The cell of that column, or null.
    std::shared_ptr<TableData> Get(std::string_view column) const;
    // The value of the cell Get answers, without making or keeping a cell
    // object for a loaded one: for a row read once and let go. None where
    // Get answers null.
    std::optional<TableData> Read(std::string_view column) const;
    // Read of each of `columns` into `values` (as many), passing over the
    // row's bytes once.
    void Read(std::span<const std::string_view> columns, std::span<std::optional<TableData>> values) const;
    bool HasValue(std::string_view column) const;
    // Adds the cell, or replaces the one under the same name.
    void AddValue(const std::string& column, std::shared_ptr<TableData> cell);

    const std::string& MainKey() const;
    void MainKey(std::string key);

    // Disposes every cell and drops the cells; using the row afterwards
    // raises NullObjectError.
    void Dispose();

private:
    friend class TableCsvReader;
    friend class TableBinaryReader;
    // A loaded row: its first `filled` columns laid out in `bytes`, kept by
    // `cells`; its key at `position` of their keys.
    TableRecord(std::shared_ptr<const TableCells> cells, const char* bytes, uint32_t size, uint32_t filled)
        : m_cells(std::move(cells)), m_bytes(bytes), m_size(size), m_filled(filled) {}
    void Position(size_t position) { m_position = static_cast<uint32_t>(position); }

    using Added = std::vector<std::pair<std::string, std::shared_ptr<TableData>>>;
    // What few rows have: added cells, the cell objects made so far, a key
    // set by a script. Kept apart so a loaded row stays small.
    struct Extra {
        Added added;
        std::vector<std::pair<size_t, std::shared_ptr<TableData>>> made;
        std::optional<std::string> mainKey;
    };
    Extra& Own() const;
    void CheckLive(const char* operation) const;
    const std::pair<std::string, std::shared_ptr<TableData>>* FindAdded(std::string_view column) const;
    // The loaded column shown under that name, or npos.
    size_t LoadedColumn(std::string_view column) const;
    // Where Get finds the cell of that column: an added or already made
    // cell in `cell`, else the loaded column to read (npos when there is
    // none).
    size_t Locate(std::string_view column, const std::shared_ptr<TableData>*& cell) const;

    std::shared_ptr<const TableCells> m_cells;
    const char* m_bytes = nullptr;
    uint32_t m_size = 0;
    uint32_t m_filled = 0;
    uint32_t m_position = 0;
    bool m_disposed = false;
    mutable std::unique_ptr<Extra> m_extra;
};

}  // namespace FrameWork
