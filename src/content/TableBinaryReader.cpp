#include "content/TableBinaryReader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "content/TableChunkStore.h"
#include "content/TableColumns.h"
#include "framework/BinaryReader.h"
#include "framework/LMDebuger.h"

namespace FrameWork {

namespace {

using FILETYPE = Table::FILETYPE;

// A count read from the data, checked against what is left: `unit` is the
// fewest bytes one element takes.
size_t CheckedCount(int32_t count, size_t unit, const BinaryReader& reader, const char* what) {
    if (count < 0)
        throw std::runtime_error(std::string("the ") + what + " count " + std::to_string(count) +
                                 " is negative");
    if (static_cast<size_t>(count) > reader.Remaining() / unit)
        throw std::runtime_error(std::string("the ") + what + " count " + std::to_string(count) +
                                 " claims more than the " + std::to_string(reader.Remaining()) +
                                 " bytes left");
    return static_cast<size_t>(count);
}

template <class T, class Read>
std::vector<T> ReadList(BinaryReader& reader, size_t unit, Read read) {
    const size_t count = CheckedCount(reader.ReadInt32(), unit, reader, "list");
    std::vector<T> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) out.push_back(read());
    return out;
}

// The fewest bytes a row of these column types takes.
size_t MinimumRowBytes(std::string_view types) {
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

struct TableBinaryReader::Header {
    int32_t rowTotal = 0;
    std::string_view types;
    std::vector<std::string> names;
};

TableBinaryReader::Header TableBinaryReader::ReadHeader(BinaryReader& reader) {
    Header header;
    header.rowTotal = reader.ReadInt32();
    const int32_t columns = reader.ReadInt32();
    header.types = reader.ReadBytes(CheckedCount(columns, 1, reader, "column"));
    // Each name takes at least its length byte.
    header.names.reserve(CheckedCount(columns, 1, reader, "column name"));
    for (int32_t i = 0; i < columns; ++i) header.names.push_back(reader.ReadString());
    return header;
}

std::optional<TableData> TableBinaryReader::ReadCell(BinaryReader& reader, uint8_t code) {
    switch (static_cast<FILETYPE>(code)) {
        case FILETYPE::INT:
            return TableData(code, reader.ReadInt32());
        case FILETYPE::INT64:
            return TableData(code, reader.ReadInt64());
        case FILETYPE::FLOAT:
            return TableData(code, reader.ReadSingle());
        case FILETYPE::DOUBLE:
            return TableData(code, reader.ReadDouble());
        case FILETYPE::STRING:
            return TableData(code, reader.ReadString());
        case FILETYPE::BOOL:
            return TableData(code, reader.ReadBoolean());
        case FILETYPE::INTARRAY:
            return TableData(code, ReadList<int32_t>(reader, 4, [&] { return reader.ReadInt32(); }));
        case FILETYPE::FLOATARRAY:
            return TableData(code, ReadList<float>(reader, 4, [&] { return reader.ReadSingle(); }));
        case FILETYPE::BOOLARRAY:
            return TableData(code, ReadList<bool>(reader, 1, [&] { return reader.ReadBoolean(); }));
        case FILETYPE::STRINGARRAY:
            return TableData(code, ReadList<std::string>(reader, 1, [&] { return reader.ReadString(); }));
        default:
            return std::nullopt;  // codes from UNKNOW on store nothing
    }
}

bool TableBinaryReader::Read(Table& table, std::string_view bytes, const std::string& filename) {
    BinaryReader reader(bytes);
    size_t row = 0;  // 1-based once the rows begin
    try {
        Header header = ReadHeader(reader);
        table.mNameList = header.names;
        if (header.rowTotal < 2)
            throw std::runtime_error("the row total " + std::to_string(header.rowTotal) + " is below 2");
        const size_t rows = static_cast<size_t>(header.rowTotal) - 2;
        const size_t columns = header.names.size();

        std::vector<bool> hasCells;
        for (char code : header.types)
            hasCells.push_back(static_cast<uint8_t>(code) < static_cast<uint8_t>(FILETYPE::UNKNOW));
        const auto layout = std::make_shared<const TableColumns>(header.names, hasCells);

        // The capacity is what the bytes left can hold, not what the header
        // claims.
        const size_t rowBytes = MinimumRowBytes(header.types);
        TableChunkStore<TableRecord> rowStore;
        TableChunkStore<TableData> cellStore;
        TableRowMap& map = table.m_map.emplace(rowBytes ? std::min(rows, reader.Remaining() / rowBytes) : 0);
        for (row = 1; row <= rows; ++row) {
            if (columns == 0) throw std::runtime_error("the table has rows but no columns");
            TableData* cells =
                cellStore.Reserve(layout->CellCount());  // before Owner: the first call makes the store
            TableRecord record(layout, cellStore.Owner(), cells);
            std::string key;
            uint32_t keyHash = 0;
            for (size_t j = 0; j < columns; ++j) {
                std::optional<TableData> value = ReadCell(reader, static_cast<uint8_t>(header.types[j]));
                if (j == 0) {
                    if (!value)
                        throw std::runtime_error("the key column has no cell (type code " +
                                                 std::to_string(static_cast<uint8_t>(header.types[0])) + ")");
                    key = value->ToString();
                    keyHash = TableRowMap::Hash(key);
                    map.Prefetch(keyHash);
                }
                if (value) cellStore.Add(std::move(*value));
            }
            record.Filled(columns);
            record.MainKey(key);
            map.Set(key, keyHash, rowStore.Make(std::move(record)));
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
    for (int32_t i = 0; i < header.rowTotal - 2; ++i) {
        std::string key = reader.ReadString();
        out.insert_or_assign(std::move(key), reader.ReadString());
    }
    return out;
}

}  // namespace FrameWork
