/*
 * Decodes typed cells from row bytes on demand and hands out storage for such bytes. Read makes a
 * value and Skip passes over one without making it. The two must consume the same bytes for every
 * type code, because Cell and Cells reach a column by skipping those before it, and the binary
 * table reader finds the end of a row the same way.
 */
#include "content/TableCells.h"

#include <algorithm>
#include <stdexcept>

#include "content/Table.h"
#include "framework/BinaryReader.h"

namespace FrameWork {

namespace {

using FILETYPE = Table::FILETYPE;

// `unit` is the fewest bytes one element can take: 4 for numbers, 1 for a bool or for a string,
// which has at least its length byte. The count is checked against it before memory is reserved.
template <class T, class Read>
std::vector<T> ReadList(BinaryReader& reader, size_t unit, Read read) {
    const size_t count = TableCells::CheckedCount(reader.ReadInt32(), unit, reader, "list");
    std::vector<T> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) out.push_back(read());
    return out;
}

}  // namespace

// Dividing the bytes left, instead of multiplying the count, rules out overflow; `unit` must not
// be 0. With 10 bytes left and a unit of 4, 10 / 4 = 2, so a count of 2 passes and 3 throws.
size_t TableCells::CheckedCount(int32_t count, size_t unit, const BinaryReader& reader, const char* what) {
    if (count < 0)
        throw std::runtime_error(std::string("the ") + what + " count " + std::to_string(count) +
                                 " is negative");
    if (static_cast<size_t>(count) > reader.Remaining() / unit)
        throw std::runtime_error(std::string("the ") + what + " count " + std::to_string(count) +
                                 " claims more than the " + std::to_string(reader.Remaining()) +
                                 " bytes left");
    return static_cast<size_t>(count);
}

std::optional<TableData> TableCells::Read(BinaryReader& reader, uint8_t code) {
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
            // An unknown code consumes nothing, here and in Skip, so the columns after it are
            // still found.
            return std::nullopt;
    }
}

void TableCells::Skip(BinaryReader& reader, uint8_t code) {
    switch (static_cast<FILETYPE>(code)) {
        case FILETYPE::INT:
        case FILETYPE::FLOAT:
            reader.ReadBytes(4);
            break;
        case FILETYPE::INT64:
        case FILETYPE::DOUBLE:
            reader.ReadBytes(8);
            break;
        case FILETYPE::BOOL:
            reader.ReadBytes(1);
            break;
        case FILETYPE::STRING:
            reader.ReadStringView();
            break;
        case FILETYPE::INTARRAY:
        case FILETYPE::FLOATARRAY:
            // The count is read before CheckedCount looks at the bytes left, since the reader is
            // passed by reference. A count of 3 then skips 12 bytes.
            reader.ReadBytes(CheckedCount(reader.ReadInt32(), 4, reader, "list") * 4);
            break;
        case FILETYPE::BOOLARRAY:
            reader.ReadBytes(CheckedCount(reader.ReadInt32(), 1, reader, "list"));
            break;
        case FILETYPE::STRINGARRAY:
            // The strings differ in length, so each one has to be stepped over by its own length.
            for (size_t i = CheckedCount(reader.ReadInt32(), 1, reader, "list"); i > 0; --i)
                reader.ReadStringView();
            break;
        default:
            break;
    }
}

char* TableCells::Keep(size_t size, size_t hint) {
    // When the last block lacks room, a new one is opened and the rest of the old one stays
    // unused. `hint` matters only for the first block, where it is raised to at least 256 and then
    // capped at kBlock. A larger request gets a block of its own size: a first call with size 5000
    // and hint 0 makes 5000 bytes.
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < size) {
        const size_t room =
            std::max(size, m_blocks.empty() ? std::min(std::max(hint, size_t{256}), kBlock) : kBlock);
        // The bytes start uninitialized, so the caller must fill them. Growing m_blocks moves the
        // Block objects but not the arrays they own, so pointers handed out earlier stay valid.
        m_blocks.push_back(Block{std::make_unique_for_overwrite<char[]>(room), room, 0});
    }
    Block& block = m_blocks.back();
    char* at = block.bytes.get() + block.used;
    block.used += size;
    return at;
}

void TableCells::TakeBack(const char* from) {
    // `from` must point into the last block, and at least one block must exist. Everything from
    // there on is free for the next Keep.
    Block& block = m_blocks.back();
    block.used = static_cast<size_t>(from - block.bytes.get());
}

std::optional<TableData> TableCells::Cell(std::string_view row, size_t column) const {
    // `row` must begin at the row's first cell, and `column` must be below the number of codes, as
    // neither is checked here. Column 2 is reached by skipping columns 0 and 1.
    BinaryReader reader(row);
    for (size_t j = 0; j < column; ++j) Skip(reader, m_codes[j]);
    return Read(reader, m_codes[column]);
}

void TableCells::Cells(std::string_view row, std::span<const std::pair<size_t, size_t>> wanted,
                       std::span<std::optional<TableData>> out) const {
    BinaryReader reader(row);
    // The reader cannot go back, so `wanted` must be sorted by column; each pair holds a column
    // and its index in `out`. For columns 1, 1, 4 it skips 0, reads 1, copies that result, skips 2
    // and 3, and reads 4.
    size_t next = 0;  // the column the reader stands at
    for (size_t k = 0; k < wanted.size(); ++k) {
        const auto [column, slot] = wanted[k];
        // The reader is already past a repeated column, so its value is copied from the slot
        // filled just before.
        if (k > 0 && wanted[k - 1].first == column) {
            out[slot] = out[wanted[k - 1].second];
            continue;
        }
        for (; next < column; ++next) Skip(reader, m_codes[next]);
        out[slot] = Read(reader, m_codes[column]);
        ++next;
    }
}

}  // namespace FrameWork
