#include "content/TableRecord.h"

#include <algorithm>

#include "content/NullObjectError.h"

namespace FrameWork {

TableRecord::TableRecord(int capacity) : m_datas(std::in_place) {
    if (capacity > 0) m_datas->reserve(static_cast<size_t>(capacity));
}

const std::vector<TableRecord::Entry>& TableRecord::Cells(const char* operation) const {
    if (!m_datas)
        throw NullObjectError(std::string("Failed to ") + operation + " of row '" + m_mainKey +
                              "': the row has been disposed.");
    return *m_datas;
}

namespace {

auto Named(std::string_view column) {
    return [column](const auto& entry) { return *entry.name == column; };
}

}  // namespace

const TableRecord::Entry* TableRecord::Find(std::string_view column) const {
    const auto& cells = Cells("read a cell");
    auto it = std::find_if(cells.begin(), cells.end(), Named(column));
    return it == cells.end() ? nullptr : &*it;
}

std::shared_ptr<TableData> TableRecord::Get(std::string_view column) const {
    const Entry* entry = Find(column);
    return entry ? entry->cell : nullptr;
}

bool TableRecord::HasValue(std::string_view column) const { return Find(column) != nullptr; }

void TableRecord::AddValue(const std::string& column, std::shared_ptr<TableData> cell) {
    AddValue(std::make_shared<const std::string>(column), std::move(cell));
}

void TableRecord::AddValue(const ColumnName& column, std::shared_ptr<TableData> cell) {
    Cells("add a cell");
    auto it = std::find_if(m_datas->begin(), m_datas->end(), Named(*column));
    if (it != m_datas->end())
        it->cell = std::move(cell);
    else
        m_datas->push_back(Entry{column, std::move(cell)});
}

void TableRecord::Dispose() {
    if (!m_datas) return;
    for (auto& entry : *m_datas)
        if (entry.cell) entry.cell->Dispose();
    m_datas.reset();
}

}  // namespace FrameWork
