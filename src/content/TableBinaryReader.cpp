/*
 * Reads a table header, followed by either typed rows or plain pairs of strings. For typed rows,
 * Read copies the row bytes into one TableCells shared by the records, then walks that copy once
 * to find each row's key and extent; the other cells are skipped, not decoded. Read logs a failure
 * and answers false, while ReadDictionary lets the exception out to its caller.
 */
#include "content/TableBinaryReader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "content/TableCells.h"
#include "content/TableChunkStore.h"
#include "content/TableColumns.h"
#include "framework/BinaryReader.h"
#include "framework/LMDebuger.h"

namespace FrameWork {

namespace {

using FILETYPE = Table::FILETYPE;

// The fewest bytes a row of these column types takes.
size_t MinimumRowBytes(std::string_view types) {
    // An empty string is still one length byte and an empty list still a 4-byte count, so those
    // are their minimums. INT, STRING and INTARRAY together give 4 + 1 + 4 = 9. A code without a
    // cell adds nothing, so the sum can be 0.
    size_t total = 0;
    for (char code : types) {
        switch (static_cast<FILETYPE>(static_cast<uint8_t>(code))) {
            case FILETYPE::INT64:
            case FILETYPE::DOUBLE:
                total += 8;
                break;
            case FILETYPE::INT:
            case FILETYPE::FLOAT:
            case FILETYPE::INTARRAY:
            case FILETYPE::FLOATARRAY:
            case FILETYPE::BOOLARRAY:
            case FILETYPE::STRINGARRAY:
                total += 4;
                break;
            case FILETYPE::STRING:
            case FILETYPE::BOOL:
                total += 1;
                break;
            default:
                break;
        }
    }
    return total;
}

}  // namespace

// `types` holds one code byte per column and is a view into the data being read, so it must not
// outlive that data; the names are copies.
struct TableBinaryReader::Header {
    int32_t rowTotal = 0;
    std::string_view types;
    std::vector<std::string> names;
};

TableBinaryReader::Header TableBinaryReader::ReadHeader(BinaryReader& reader) {
    Header header;
    // The order is fixed: row total, column count, one type byte per column, then one name per
    // column. Afterwards the reader stands at the first row.
    header.rowTotal = reader.ReadInt32();
    const int32_t columns = reader.ReadInt32();
    header.types = reader.ReadBytes(TableCells::CheckedCount(columns, 1, reader, "column"));
    // Each name takes at least its length byte.
    header.names.reserve(TableCells::CheckedCount(columns, 1, reader, "column name"));
    for (int32_t i = 0; i < columns; ++i) header.names.push_back(reader.ReadString());
    return header;
}

// The key of a row is the text of its first cell; the usual key types are
// made without a cell object.
std::string TableBinaryReader::ReadKey(BinaryReader& reader, uint8_t code) {
    switch (static_cast<FILETYPE>(code)) {
        case FILETYPE::INT:
            return std::to_string(reader.ReadInt32());
        case FILETYPE::STRING:
            return std::string(reader.ReadStringView());
        default:
            break;
    }
    // Other key types are decoded in full and turned into text. A code without a cell cannot give
    // a key, so the read fails.
    std::optional<TableData> value = TableCells::Read(reader, code);
    if (!value)
        throw std::runtime_error("the key column has no cell (type code " + std::to_string(code) + ")");
    return value->ToString();
}

bool TableBinaryReader::Read(Table& table, std::string_view bytes, const std::string& filename) {
    BinaryReader reader(bytes);
    size_t row = 0;  // 1-based once the rows begin
    try {
        Header header = ReadHeader(reader);
        // The names are replaced before the row total is checked, so a bad total leaves the new
        // names beside the earlier row map. A header that cannot be read leaves both unchanged.
        table.mNameList = header.names;
        if (header.rowTotal < 2)
            throw std::runtime_error("the row total " + std::to_string(header.rowTotal) + " is below 2");
        // The stored total is two more than the number of rows that follow: 5 means three rows,
        // and 2 means an empty table.
        const size_t rows = static_cast<size_t>(header.rowTotal) - 2;
        const size_t columns = header.names.size();

        std::vector<bool> hasCells;
        for (char code : header.types)
            hasCells.push_back(static_cast<uint8_t>(code) < static_cast<uint8_t>(FILETYPE::UNKNOW));
        const std::vector<uint8_t> codes(header.types.begin(), header.types.end());

        // The capacity is what the bytes left can hold, not what the header
        // claims.
        const size_t rowBytes = MinimumRowBytes(header.types);
        // With at least 9 bytes per row, 90 bytes left and 1000 rows claimed, room is made for 10.
        // The test for 0 avoids a division by zero when no column takes bytes.
        TableRowMap& map = table.m_map.emplace(rowBytes ? std::min(rows, reader.Remaining() / rowBytes) : 0);
        auto cells = std::make_shared<TableCells>(
            std::make_shared<const TableColumns>(header.names, hasCells), codes, map.SharedKeys());
        // The rows are read from the cells' own copy of them, where they stay.
        const std::string_view rest = bytes.substr(reader.Position());
        // The records point into this block and are given a share of `cells`, which keeps the
        // block alive.
        char* kept = cells->Keep(rest.size());
        std::memcpy(kept, rest.data(), rest.size());
        BinaryReader body(std::string_view(kept, rest.size()));
        TableChunkStore<TableRecord> rowStore;
        for (row = 1; row <= rows; ++row) {
            // Without this check codes[0] would read from an empty vector. With a first column,
            // each row takes at least one byte or throws, so an inflated total ends when the data
            // does.
            if (columns == 0) throw std::runtime_error("the table has rows but no columns");
            // Taken before the key is read, so the row's extent includes its first cell and column
            // 0 can be decoded like the others.
            const size_t start = body.Position();
            const std::string key = ReadKey(body, codes[0]);
            const uint32_t keyHash = TableRowMap::Hash(key);
            map.Prefetch(keyHash);
            for (size_t j = 1; j < columns; ++j) TableCells::Skip(body, codes[j]);
            const size_t size = body.Position() - start;
            if (size > UINT32_MAX) throw std::runtime_error("the row takes more than 4 GiB");
            auto record = rowStore.Make(TableRecord(cells, kept + start, static_cast<uint32_t>(size),
                                                    static_cast<uint32_t>(columns)));
            // The position is known only after Set, and by then `record` has been moved from, so
            // the raw pointer is taken beforehand.
            TableRecord* placed = record.get();
            placed->Position(map.Set(key, keyHash, std::move(record)));
        }
        return true;
    } catch (const std::exception& e) {
        LMDebuger::LogException(std::runtime_error("Failed to read table '" + filename + "'" +
                                                   (row ? " at row " + std::to_string(row) : std::string()) +
                                                   ": " + e.what() + "."));
        return false;
    }
}

TableBinaryReader::Dictionary TableBinaryReader::ReadDictionary(std::string_view bytes) {
    BinaryReader reader(bytes);
    const Header header = ReadHeader(reader);
    if (header.rowTotal < 0)
        throw std::runtime_error("Failed to read the dictionary table: the row total " +
                                 std::to_string(header.rowTotal) + " is negative.");
    Dictionary out;
    // Two strings of at least one byte each per row.
    out.reserve(std::min(static_cast<size_t>(header.rowTotal), reader.Remaining() / 2));
    // A total of 0 or 1, which Read rejects, gives an empty dictionary here. The total is not
    // negative at this point, so subtracting 2 cannot overflow.
    for (int32_t i = 0; i < header.rowTotal - 2; ++i) {
        // The key is read in its own statement because the order in which call arguments are
        // evaluated is not fixed, and the key comes first in the data.
        std::string key = reader.ReadString();
        out.insert_or_assign(std::move(key), reader.ReadString());
    }
    return out;
}

}  // namespace FrameWork
