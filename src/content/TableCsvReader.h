#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/Table.h"
#include "content/TableChunkStore.h"
#include "content/TableColumns.h"

namespace FrameWork {

// Reads CSV table text: a type row, a name row, then one row per non-empty
// line. An error inside the rows (more fields than columns, a bad list piece)
// ends the load with success and the rows before it, as the tables have
// always loaded; it is logged and reported so a truncated table is noticed.
class TableCsvReader {
public:
    // Into the table's row map, which the caller has made.
    static bool Read(Table& table, std::string_view text, const std::string& filename);
    // The cell of one field; see Table::GenTabelData.
    static std::shared_ptr<TableData> Cell(std::string_view typeName, std::string_view text);
    // The value of one field; none for UNKNOW.
    static std::optional<TableData> Value(Table::FILETYPE type, std::string_view text);
    // A row map capacity that fits the rows of `text` without growing.
    static size_t RowCapacity(std::string_view text);
    // The FILETYPE of a type name (upper-cased first); UNKNOW for any other.
    static Table::FILETYPE TypeOf(std::string_view typeName);

private:
    enum class RowEnd { Done, LoneQuote };
    static RowEnd ParseRow(std::string_view row, const std::vector<Table::FILETYPE>& types,
                           const TableColumns& columns, TableRecord& record, std::string& key,
                           uint32_t& keyHash, const TableRowMap& rows, TableChunkStore<TableData>& cellStore);
};

}  // namespace FrameWork
