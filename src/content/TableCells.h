#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/TableColumns.h"
#include "content/TableData.h"

namespace FrameWork {

class BinaryReader;

// The loaded cells of one table, shared by its rows. Every row is kept as
// the bytes of the typed binary layout (whichever form the table was read
// from), and a cell object is made only when a row is asked for it: a cell
// object takes several times the bytes of its value, so making them all at
// load made a large table cost about nine times its file. The rows' keys
// live here too, so a row can answer its key after its table is gone.
class TableCells {
public:
    TableCells(std::shared_ptr<const TableColumns> columns, std::vector<uint8_t> codes,
               std::shared_ptr<const std::vector<std::string>> keys)
        : m_columns(std::move(columns)), m_codes(std::move(codes)), m_keys(std::move(keys)) {}
    TableCells(const TableCells&) = delete;
    TableCells& operator=(const TableCells&) = delete;

    const TableColumns& Columns() const { return *m_columns; }
    const std::string& Key(size_t position) const { return (*m_keys)[position]; }

    // Room for `size` bytes that stay where they are as long as the cells
    // do. `hint` sizes the first block: about what the whole table takes.
    char* Keep(size_t size, size_t hint = 0);
    // Gives back the bytes from `from` on, which must be the last kept.
    void TakeBack(const char* from);
    // The value of `column` in the row laid out in `row`; none for a
    // column whose type stores nothing.
    std::optional<TableData> Cell(std::string_view row, size_t column) const;
    // The values of several columns of the row in one pass over its bytes:
    // each of `wanted` (column, slot), in ascending column order, puts that
    // column's value into `out[slot]`.
    void Cells(std::string_view row, std::span<const std::pair<size_t, size_t>> wanted,
               std::span<std::optional<TableData>> out) const;

    // One cell of type `code`: its value, or none (reading nothing) for the
    // codes from UNKNOW on. Every count is checked against the bytes left
    // before anything is reserved for it.
    static std::optional<TableData> Read(BinaryReader& reader, uint8_t code);
    // Passes over one cell of type `code` with the same checks as Read,
    // making nothing.
    static void Skip(BinaryReader& reader, uint8_t code);
    // A count read from the data, checked against what is left: `unit` is
    // the fewest bytes one element takes.
    static size_t CheckedCount(int32_t count, size_t unit, const BinaryReader& reader, const char* what);

private:
    std::shared_ptr<const TableColumns> m_columns;
    std::vector<uint8_t> m_codes;
    std::shared_ptr<const std::vector<std::string>> m_keys;
    struct Block {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t used = 0;
    };
    // Below the allocator's threshold for mapping pages of their own, so
    // the blocks of a table loaded after another reuse its memory.
    static constexpr size_t kBlock = 64 * 1024;
    std::vector<Block> m_blocks;
};

}  // namespace FrameWork
