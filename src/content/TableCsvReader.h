#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/Table.h"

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
    // One field in the typed binary layout, appended to `out`; nothing for
    // UNKNOW. A list piece that is not a number raises
    // std::invalid_argument.
    static void Encode(Table::FILETYPE type, std::string_view text, std::string& out);
    // A row map capacity that fits the rows of `text` without growing.
    static size_t RowCapacity(std::string_view text);
    // The FILETYPE of a type name (upper-cased first); UNKNOW for any other.
    static Table::FILETYPE TypeOf(std::string_view typeName);

private:
    enum class RowEnd { Done, LoneQuote };
    // What a row parses into; kept from row to row so its buffers are reused.
    struct RowOut {
        std::string& cells;  // where the row's cells are appended, in the typed binary layout
        size_t filled = 0;   // the columns the row has
        std::string key;
        uint32_t keyHash = 0;
        std::string quoted;  // the unquoted text of a quoted field
    };
    static RowEnd ParseRow(std::string_view row, const std::vector<Table::FILETYPE>& types, RowOut& out,
                           const TableRowMap& rows);
};

}  // namespace FrameWork
