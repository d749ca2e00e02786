/*
 * Resolves a column name to a cell in a fixed order: cells added to the row, then cell objects
 * already made from its bytes, then the bytes themselves. The lookups share Locate for this, so
 * Get and both forms of Read agree on which cell a name means. Get decodes once and keeps the
 * object, while Read decodes without keeping anything. Dispose ends this: afterwards only the key
 * can still be read.
 */
#include "content/TableRecord.h"

#include <algorithm>
#include <stdexcept>

#include "content/NullObjectError.h"

namespace FrameWork {

TableRecord::TableRecord(int capacity) {
    // Zero or a negative capacity allocates nothing, leaving m_extra null as in a default row.
    if (capacity > 0) Own().added.reserve(static_cast<size_t>(capacity));
}

// Made on first use. m_extra is mutable, so even the const Get can write to the row here when it
// keeps a cell.
TableRecord::Extra& TableRecord::Own() const {
    if (!m_extra) m_extra = std::make_unique<Extra>();
    return *m_extra;
}

// MainKey must keep working on a disposed row, because the message built here names it.
void TableRecord::CheckLive(const char* operation) const {
    if (m_disposed)
        throw NullObjectError(std::string("Failed to ") + operation + " of row '" + MainKey() +
                              "': the row has been disposed.");
}

const std::pair<std::string, std::shared_ptr<TableData>>* TableRecord::FindAdded(
    std::string_view column) const {
    if (!m_extra) return nullptr;
    const Added& added = m_extra->added;
    auto it = std::find_if(added.begin(), added.end(), [&](const auto& e) { return e.first == column; });
    return it == added.end() ? nullptr : &*it;
}

size_t TableRecord::LoadedColumn(std::string_view column) const {
    return m_cells ? m_cells->Columns().Find(column, m_filled) : TableColumns::npos;
}

// Answers in one of three ways: `cell` set, a column index to decode, or neither when there is no
// value. `cell` points into the vectors of m_extra, so it must be used before anything is added to
// them.
size_t TableRecord::Locate(std::string_view column, const std::shared_ptr<TableData>*& cell) const {
    CheckLive("read a cell");
    cell = nullptr;
    if (const auto* added = FindAdded(column)) {
        cell = &added->second;
        return TableColumns::npos;
    }
    const size_t j = LoadedColumn(column);
    // A loaded column can have a name but no cell, as with an unknown type. It ends here as null,
    // while HasValue, which skips this test, still answers true.
    if (j == TableColumns::npos || m_cells->Columns().CellOf(j) == TableColumns::npos)
        return TableColumns::npos;
    if (m_extra)
        for (const auto& [made, madeCell] : m_extra->made)
            if (made == j) {
                cell = &madeCell;
                return TableColumns::npos;
            }
    return j;
}

std::shared_ptr<TableData> TableRecord::Get(std::string_view column) const {
    const std::shared_ptr<TableData>* found = nullptr;
    const size_t j = Locate(column, found);
    if (found) return *found;
    if (j == TableColumns::npos) return nullptr;
    // The bytes were checked when the table loaded, so this reads a value.
    std::optional<TableData> value = m_cells->Cell(std::string_view(m_bytes, m_size), j);
    if (!value) return nullptr;
    auto cell = std::make_shared<TableData>(std::move(*value));
    // Later calls find this entry through Locate and get the same object, so a change made to the
    // cell by one holder is seen by the others.
    Own().made.emplace_back(j, cell);
    return cell;
}

std::optional<TableData> TableRecord::Read(std::string_view column) const {
    const std::shared_ptr<TableData>* found = nullptr;
    const size_t j = Locate(column, found);
    // An added cell may be a null pointer, which reads as no value. Otherwise the caller gets a
    // copy, detached from the row's cell.
    if (found) return *found ? std::optional<TableData>(**found) : std::nullopt;
    if (j == TableColumns::npos) return std::nullopt;
    return m_cells->Cell(std::string_view(m_bytes, m_size), j);
}

void TableRecord::Read(std::span<const std::string_view> columns,
                       std::span<std::optional<TableData>> values) const {
    if (values.size() != columns.size())
        throw std::invalid_argument("Failed to read cells: " + std::to_string(columns.size()) + " columns, " +
                                    std::to_string(values.size()) + " places for their values.");
    std::vector<std::pair<size_t, size_t>> loaded;  // (column, slot)
    loaded.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::shared_ptr<TableData>* found = nullptr;
        const size_t j = Locate(columns[i], found);
        if (found)
            values[i] = *found ? std::optional<TableData>(**found) : std::nullopt;
        else if (j == TableColumns::npos)
            values[i].reset();
        else
            loaded.emplace_back(j, i);
    }
    if (loaded.empty()) return;
    // Sorting by column puts the reads in the order one pass needs, and the slot in each pair
    // remembers where the value goes. Asking for columns 2 and 0 gives (2,0), (0,1), sorted to
    // (0,1), (2,0): column 0 still lands in values[1].
    std::sort(loaded.begin(), loaded.end());
    m_cells->Cells(std::string_view(m_bytes, m_size), loaded, values);
}

bool TableRecord::HasValue(std::string_view column) const {
    CheckLive("read a cell");
    return FindAdded(column) || LoadedColumn(column) != TableColumns::npos;
}

void TableRecord::AddValue(const std::string& column, std::shared_ptr<TableData> cell) {
    CheckLive("add a cell");
    Added& added = Own().added;
    auto it = std::find_if(added.begin(), added.end(), [&](const auto& e) { return e.first == column; });
    if (it != added.end())
        it->second = std::move(cell);
    else
        added.emplace_back(column, std::move(cell));
}

const std::string& TableRecord::MainKey() const {
    static const std::string kNone;
    if (m_extra && m_extra->mainKey) return *m_extra->mainKey;
    return m_cells ? m_cells->Key(m_position) : kNone;
}

void TableRecord::MainKey(std::string key) {
    Own().mainKey = std::move(key);
}

void TableRecord::Dispose() {
    if (m_disposed) return;
    // A cell nobody was handed has nobody to see it disposed.
    if (m_extra) {
        for (auto& [column, cell] : m_extra->made) cell->Dispose();
        for (auto& [name, cell] : m_extra->added)
            if (cell) cell->Dispose();
    }
    // Copied before m_extra and m_cells are dropped, since MainKey answers a reference into one of
    // them.
    std::string key = MainKey();
    m_disposed = true;
    m_extra = std::make_unique<Extra>();
    m_extra->mainKey = std::move(key);
    m_cells.reset();
}

}  // namespace FrameWork
