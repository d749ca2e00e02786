/*
 * Gives each column with cells its slot in a row, and links repeated names backwards so a lookup
 * can step from the last to an earlier one.
 */
#include "content/TableColumns.h"

namespace FrameWork {

TableColumns::TableColumns(std::vector<std::string> names, const std::vector<bool>& hasCells)
    : m_names(std::move(names)) {
    m_cellOf.reserve(m_names.size());
    m_previous.reserve(m_names.size());
    m_last.reserve(m_names.size());
    for (size_t j = 0; j < m_names.size(); ++j) {
        m_cellOf.push_back(j < hasCells.size() && hasCells[j] ? m_cellCount++ : npos);
        auto [it, added] = m_last.try_emplace(m_names[j], j);
        m_previous.push_back(added ? npos : it->second);
        it->second = j;
    }
}

size_t TableColumns::Find(std::string_view name, size_t filled) const {
    auto it = m_last.find(name);
    if (it == m_last.end()) return npos;
    // With names a, b, a and `filled` 2, the walk for "a" starts at column 2, which the row lacks,
    // and steps back to column 0.
    size_t column = it->second;
    while (column != npos && column >= filled) column = m_previous[column];
    return column;
}

}  // namespace FrameWork
