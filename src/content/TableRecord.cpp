#include "content/TableRecord.h"

#include <algorithm>

#include "content/NullObjectError.h"

namespace FrameWork {

TableRecord::TableRecord(int capacity) {
    if (capacity > 0) {
        m_added = std::make_unique<Added>();
        m_added->reserve(static_cast<size_t>(capacity));
    }
}

void TableRecord::CheckLive(const char* operation) const {
    if (m_disposed)
        throw NullObjectError(std::string("Failed to ") + operation + " of row '" + m_mainKey +
                              "': the row has been disposed.");
}

const std::pair<std::string, std::shared_ptr<TableData>>* TableRecord::FindAdded(
    std::string_view column) const {
    if (!m_added) return nullptr;
    auto it =
        std::find_if(m_added->begin(), m_added->end(), [&](const auto& e) { return e.first == column; });
    return it == m_added->end() ? nullptr : &*it;
}

size_t TableRecord::LoadedColumn(std::string_view column) const {
    return m_columns ? m_columns->Find(column, m_filled) : TableColumns::npos;
}

std::shared_ptr<TableData> TableRecord::Get(std::string_view column) const {
    CheckLive("read a cell");
    if (const auto* added = FindAdded(column)) return added->second;
    const size_t j = LoadedColumn(column);
    if (j == TableColumns::npos) return nullptr;
    const size_t cell = m_columns->CellOf(j);
    return cell == TableColumns::npos ? nullptr : std::shared_ptr<TableData>(m_cellOwner, m_cells + cell);
}

bool TableRecord::HasValue(std::string_view column) const {
    CheckLive("read a cell");
    return FindAdded(column) || LoadedColumn(column) != TableColumns::npos;
}

void TableRecord::AddValue(const std::string& column, std::shared_ptr<TableData> cell) {
    CheckLive("add a cell");
    if (!m_added) m_added = std::make_unique<Added>();
    auto it =
        std::find_if(m_added->begin(), m_added->end(), [&](const auto& e) { return e.first == column; });
    if (it != m_added->end())
        it->second = std::move(cell);
    else
        m_added->emplace_back(column, std::move(cell));
}

void TableRecord::Dispose() {
    if (m_disposed) return;
    if (m_columns)
        for (size_t j = 0; j < m_filled; ++j)
            if (size_t cell = m_columns->CellOf(j); cell != TableColumns::npos) m_cells[cell].Dispose();
    if (m_added)
        for (auto& [name, cell] : *m_added)
            if (cell) cell->Dispose();
    m_disposed = true;
    m_columns.reset();
    m_cellOwner.reset();
    m_cells = nullptr;
    m_added.reset();
}

}  // namespace FrameWork
