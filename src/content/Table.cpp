/*
 * Loads a table through the CSV or the binary reader and answers row queries from the resulting
 * row map. Queries by number are turned into text first, and the queries reach the map through
 * Rows, which throws while there is none; GetValueArray answers nullopt instead. Dispose puts the
 * table back into that state until a loader makes a new map.
 */
#include "content/Table.h"

#include <stdexcept>

#include "content/NullObjectError.h"
#include "content/TableBinaryReader.h"
#include "content/TableCsvReader.h"
#include "framework/GameConfig.h"
#include "platform/host/Asset.h"

namespace FrameWork {

// A zero or negative capacity still makes a map, so queries on this table do not throw, unlike on
// a default-constructed one.
Table::Table(int capacity) : m_map(std::in_place, capacity > 0 ? static_cast<size_t>(capacity) : 0) {}

bool Table::LoadTable(const host::TextAsset& asset, const std::string& filename) {
    const FrameWorkConfig* config = GameConfig::Config();
    if (!config)
        throw std::logic_error("Failed to load table '" + filename + "': no configuration is installed.");
    if (config->useBinary) {
        const std::string& bytes = asset.Bytes();
        // The span only borrows the asset's bytes. The binary reader copies what it keeps, so the
        // table does not need the asset afterwards.
        return LoadTable(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), filename);
    }
    return LoadTable(asset.Text(), filename);
}

bool Table::LoadTable(std::span<const uint8_t> bytes, const std::string& filename) {
    return TableBinaryReader::Read(
        *this, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), filename);
}

bool Table::LoadTable(const std::string& text, const std::string& filename) {
    // Rows of an earlier load are dropped before reading starts, so a failed read does not leave
    // them behind.
    m_map.emplace(TableCsvReader::RowCapacity(text));
    return TableCsvReader::Read(*this, text, filename);
}

const TableRowMap& Table::Rows(const char* operation) const {
    if (!m_map)
        throw NullObjectError(std::string("Failed to ") + operation + " of table '" + Name +
                              "': the table has no rows (it did not load, or it was disposed).");
    return *m_map;
}

int32_t Table::count() const {
    return static_cast<int32_t>(Rows("count the rows").Count());
}

std::shared_ptr<TableRecord> Table::query(std::string_view key) const {
    return Rows("query a row").Find(key);
}

std::shared_ptr<TableRecord> Table::query(int32_t id) const {
    // Id 7 is looked up as "7", the same text the binary reader makes from an INT key of 7.
    return query(std::to_string(id));
}

std::shared_ptr<TableRecord> Table::queryIndex(int32_t index) const {
    return Rows("query a row by index").At(index);
}

bool Table::contains(std::string_view key) const {
    return Rows("look up a row").Contains(key);
}

bool Table::contains(int32_t id) const {
    return contains(std::to_string(id));
}

std::optional<std::vector<std::shared_ptr<TableRecord>>> Table::GetValueArray() const {
    if (!m_map) return std::nullopt;
    return m_map->Values();
}

void Table::Dispose() {
    // Callers may still share ownership of a row they queried, so each row is disposed explicitly;
    // dropping the map would only release the table's share.
    if (m_map)
        for (const auto& row : m_map->Values())
            if (row) row->Dispose();
    m_map.reset();
    mNameList.reset();
}

std::shared_ptr<TableData> Table::GenTabelData(std::string_view typeName, std::string_view text) {
    return TableCsvReader::Cell(typeName, text);
}

}  // namespace FrameWork
