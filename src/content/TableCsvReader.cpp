/*
 * Turns CSV text into the rows of a Table, writing each field as typed binary bytes instead of
 * making a cell object for it. Read takes the type row and the name row, then hands each further
 * non-empty line to ParseRow, which splits it and passes each field to Encode. The bytes of a row
 * gather in one reused buffer and are copied into the shared TableCells, and a TableRecord made
 * over that copy goes into the row map. Value and Cell use the same Encode and read its bytes
 * back, so a single cell follows the same rules as one in a table.
 */
#include "content/TableCsvReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "content/TableCells.h"
#include "content/TableChunkStore.h"
#include "framework/BinaryReader.h"
#include "content/TableColumns.h"
#include "framework/LMDebuger.h"
#include "framework/Util.h"

namespace FrameWork {

namespace {

using FILETYPE = Table::FILETYPE;

// TypeOf upper-cases only the text it is given, so a name listed here has to be in upper case to
// match.
constexpr std::array<std::pair<std::string_view, FILETYPE>, 10> kTypeNames{{
    {Table::INT, FILETYPE::INT},
    {Table::INT64, FILETYPE::INT64},
    {Table::FLOAT, FILETYPE::FLOAT},
    {Table::DOUBLE, FILETYPE::DOUBLE},
    {Table::STRING, FILETYPE::STRING},
    {Table::BOOL, FILETYPE::BOOL},
    {Table::INTARRAY, FILETYPE::INTARRAY},
    {Table::FLOATARRAY, FILETYPE::FLOATARRAY},
    {Table::BOOLARRAY, FILETYPE::BOOLARRAY},
    {Table::STRINGARRAY, FILETYPE::STRINGARRAY},
}};

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte characters pass
// through as they are.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

// Whether `text` upper-cased is `upper`, without making the upper-cased copy.
bool UpperEquals(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != upper[i]) return false;
    }
    return true;
}

// Lines end in CR, LF or CR LF; the text after the last break is a line when
// it is not empty.
class LineCursor {
public:
    explicit LineCursor(std::string_view text)
        : m_text(text), m_nextCr(text.find('\r')), m_nextLf(text.find('\n')) {}
    bool Next(std::string_view& line) {
        if (m_pos >= m_text.size()) return false;
        ++m_number;
        // Two single-character searches instead of find_first_of, which
        // searches its set once per character. The next CR and the next LF
        // are kept until passed, so a file without one of them is not
        // searched to its end for every line.
        Refresh(m_nextCr, '\r');
        Refresh(m_nextLf, '\n');
        // npos is the largest size_t, so the minimum is whichever break exists, and npos only when
        // neither does.
        size_t end = std::min(m_nextLf, m_nextCr);
        if (end == std::string_view::npos) {
            line = m_text.substr(m_pos);
            m_pos = m_text.size();
            return true;
        }
        line = m_text.substr(m_pos, end - m_pos);
        m_pos = end + 1;
        // Only an LF right after a CR is swallowed: LF CR counts as two breaks with an empty line
        // between them.
        if (m_text[end] == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
        return true;
    }
    // The number, from 1, of the line last handed out. Empty lines count too, so it matches what
    // an editor shows.
    int Number() const { return m_number; }

private:
    void Refresh(size_t& next, char ch) const {
        // A position at or after m_pos still holds. npos is kept for good, since the cursor only
        // moves forward and cannot meet a break it did not find before.
        if (next != std::string_view::npos && next < m_pos) next = m_text.find(ch, m_pos);
    }

    std::string_view m_text;
    size_t m_pos = 0;
    size_t m_nextCr;
    size_t m_nextLf;
    int m_number = 0;
};

// Empty pieces are kept: "a,,b" gives three and the empty text gives one. Quote marks mean nothing
// here, unlike in ParseRow. The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// At most nine digits, maybe after '-': the usual integer cell, which cannot
// overflow, read as the general parser would read it but without its cost.
template <class T>
bool ParseShortInteger(std::string_view text, T& out) {
    // Floating-point types go to the general parser in ParseNumber.
    if constexpr (!std::is_integral_v<T>) {
        return false;
    } else {
        const bool negative = !text.empty() && text.front() == '-';
        const size_t first = negative ? 1 : 0;
        // Refuses the empty text and a bare '-'. Nine digits reach at most 999999999, which fits
        // an int32_t with either sign.
        if (text.size() == first || text.size() - first > 9) return false;
        T value = 0;
        for (size_t i = first; i < text.size(); ++i) {
            // A character below '0' wraps round to a huge unsigned value, so the one comparison
            // with 9 refuses characters on both sides of the digits.
            const unsigned digit = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
            if (digit > 9) return false;
            value = static_cast<T>(value * 10 + static_cast<T>(digit));
        }
        out = negative ? static_cast<T>(-value) : value;
        return true;
    }
}

// Decimal text, surrounding white space allowed, a leading '+' allowed, and
// nothing else: "1.5" is not an INT.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    // Most cells are a bare number, which the general path below reads the
    // same; it is taken only when this one does not use the whole text.
    if (ParseShortInteger(text, out)) return true;
    // The text as it stands, for fractions and longer integers. The whole text must be used: "1.5"
    // read as an integer stops at the point and is refused.
    if (!text.empty()) {
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(text.data(), end, out);
        if (ec == std::errc() && ptr == end) return true;
    }
    auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    if (text.empty()) return false;
    // from_chars takes no leading '+', so it is dropped here. "+-5" and a lone "+" keep theirs and
    // so fail below.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    // A value out of range fails as well: "3000000000" is not an INT.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// ParseNumber may write to `value` and still fail: "1.5" as an INT leaves 1 there. Its result has
// to decide, so that such a cell becomes 0 and not 1.
template <class T>
T NumberOrZero(std::string_view text) {
    T value{};
    return ParseNumber(text, value) ? value : T{};
}

// Calls fn for each '|'-piece of a list cell; the empty text has no pieces.
template <class F>
void ForEachPiece(std::string_view text, F&& fn) {
    if (text.empty()) return;
    size_t start = 0;
    while (true) {
        size_t at = text.find(Table::SPLITCHAR3, start);
        fn(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return;
        start = at + 1;
    }
}

// Must agree with ForEachPiece, because the count is written ahead of the pieces and the reader
// relies on it. Both see "1||2" as three pieces, "|" as two empty ones, and the empty text as
// none.
size_t PieceCount(std::string_view text) {
    if (text.empty()) return 0;
    size_t n = 1;
    for (char ch : text) n += ch == Table::SPLITCHAR3;
    return n;
}

// Writes the value's bytes in the machine's own order. T sets the width, so callers name it where
// the argument's type is not the stored one, as with a bool stored as one uint8_t.
template <class T>
void Put(std::string& out, T value) {
    char raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out.append(raw, sizeof(T));
}

// The counts and lengths of the typed binary layout.
void PutCount(std::string& out, size_t count) {
    if (count > static_cast<size_t>(INT32_MAX)) throw std::length_error("a list of more than 2^31 pieces");
    Put<int32_t>(out, static_cast<int32_t>(count));
}

// The length goes first, seven bits at a time from the low end, with the high bit set on each byte
// that has another after it. 300 is written as AC 02: its low seven bits are 44, or 2C, plus the
// 80 mark, and 2 remains. The loop runs at least once, so the empty text still gets its zero
// length byte.
void PutString(std::string& out, std::string_view text) {
    if (text.size() > UINT32_MAX) throw std::length_error("a cell of more than 4 GiB");
    size_t n = text.size();
    do {
        const auto low = static_cast<uint8_t>(n & 0x7F);
        n >>= 7;
        out.push_back(static_cast<char>(n ? (low | 0x80) : low));
    } while (n);
    out.append(text);
}

// Stricter than a single number, which falls back to 0: a bad piece raises, and so does the empty
// one in "1||2". The count and the earlier pieces are in `out` by then, so the caller must drop
// what was appended.
template <class T>
void PutNumberList(std::string& out, std::string_view text, const char* typeName) {
    PutCount(out, PieceCount(text));
    ForEachPiece(text, [&](std::string_view piece) {
        T value{};
        if (!ParseNumber(piece, value))
            throw std::invalid_argument("'" + std::string(piece) + "' in '" + std::string(text) +
                                        "' is not a number of type " + typeName);
        Put<T>(out, value);
    });
}

}  // namespace

// One row, by the marker walk the table files were written for: p is where the
// next field starts, m the separator (or -1 once the row is used up).
TableCsvReader::RowEnd TableCsvReader::ParseRow(std::string_view row,
                                                const std::vector<Table::FILETYPE>& types, RowOut& out,
                                                const TableRowMap& rows) {
    const long long length = static_cast<long long>(row.size());
    long long p = 0;
    long long m = 0;
    size_t j = 0;
    std::string& quoted = out.quoted;
    while (true) {
        // Reads row[0] on the first pass, so the row must not be empty; Read skips empty lines. A
        // zero byte at the marker ends the row.
        if (m < 0 || row[static_cast<size_t>(m)] == Table::SPLITCHARZERO) break;
        std::string_view field;
        // A comma after an unquoted field ended the row, as in "a,": p is 2, the length, and one
        // last empty field follows.
        if (p >= length) {
            field = {};
            m = -1;
        } else if (row[static_cast<size_t>(p)] != Table::SPLITCHAR2) {
            // Fields are short: a plain scan costs less than a library
            // search call per field.
            size_t q = static_cast<size_t>(p);
            while (q < row.size() && row[q] != Table::SPLITCHAR1) ++q;
            if (q == row.size()) {
                field = row.substr(static_cast<size_t>(p));
                p = 0;
                m = -1;
            } else {
                // Only a quote mark at the start of a field opens the quoted form below; one
                // further in stays in the text as it is.
                field = row.substr(static_cast<size_t>(p), q - static_cast<size_t>(p));
                p = static_cast<long long>(q) + 1;
                m = static_cast<long long>(q);
            }
        } else {
            // An even count in `quotes` means the walk is outside quotes. For "a""b" in its outer
            // quotes, the opening mark makes it 1 and the mark after a makes it 2. The next mark
            // directly follows a mark, so it is added to the text and the count returns to 1,
            // inside again. The last mark makes it 2, and the field is a"b.
            quoted.clear();
            long long i = p;
            int quotes = 0;
            char prev = Table::SPLITCHARZERO;
            bool atComma = false;
            while (i < length) {
                // Ordinary characters go over in runs.
                long long run = i;
                while (run < length && row[static_cast<size_t>(run)] != Table::SPLITCHAR2 &&
                       row[static_cast<size_t>(run)] != Table::SPLITCHAR1 &&
                       row[static_cast<size_t>(run)] != Table::SPLITCHARZERO)
                    ++run;
                if (run > i) {
                    quoted.append(row.data() + i, static_cast<size_t>(run - i));
                    prev = row[static_cast<size_t>(run - 1)];
                    i = run;
                    continue;
                }
                char ch = row[static_cast<size_t>(i)];
                if (ch == Table::SPLITCHARZERO) break;
                if (ch == Table::SPLITCHAR2) {
                    if (quotes >= 2 && prev == Table::SPLITCHAR2) {
                        quoted.push_back(Table::SPLITCHAR2);
                        --quotes;
                    } else {
                        ++quotes;
                    }
                } else if (ch == Table::SPLITCHAR1) {
                    // Outside quotes the comma ends the field; inside them it is part of the text.
                    if (quotes % 2 == 0) {
                        atComma = true;
                        break;
                    }
                    quoted.push_back(ch);
                }
                prev = ch;
                ++i;
            }
            // Fewer than two characters means the opening mark was the last thing in the row or
            // stood before a zero byte. A mark that has text after it but is never closed takes
            // everything to the end of the row instead.
            if (i - p < 2) return RowEnd::LoneQuote;
            if (atComma) {
                p = i + 1;
                m = i + 1;
            } else {
                m = -1;
            }
            // A view into the reused buffer, good until the next quoted field clears it, so the
            // field has to be encoded in this pass.
            field = quoted;
        }
        // Checked before types[j] is read. A row with fewer fields than columns is fine, and
        // `filled` records how many it has.
        if (j >= types.size())
            throw std::out_of_range("the row has more fields than the " + std::to_string(types.size()) +
                                    " columns");
        // The key is the field's text, not its value: "007" in an INT column is stored as 7 but
        // keyed "007". An UNKNOW first column still gives the key.
        if (j == 0) {
            out.key.assign(field);
            out.keyHash = TableRowMap::Hash(out.key);
            rows.Prefetch(out.keyHash);
        }
        Encode(types[j], field, out.cells);
        ++j;
        // Counts UNKNOW columns too, although Encode wrote nothing for them.
        out.filled = j;
        // After a quoted field m stands past the comma, not on it. When that comma ends the row, m
        // equals the length, and the test at the top of the loop would read beyond the row.
        if (m >= length) break;
    }
    if (j == 0) throw std::invalid_argument("the row has no fields");
    return RowEnd::Done;
}

Table::FILETYPE TableCsvReader::TypeOf(std::string_view typeName) {
    for (const auto& [name, type] : kTypeNames)
        if (UpperEquals(typeName, name)) return type;
    return FILETYPE::UNKNOW;
}

size_t TableCsvReader::RowCapacity(std::string_view text) {
    // Every row but the last ends in a line break; the two header lines
    // are counted too, which only errs on the large side.
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Null for a type name TypeOf does not know. A bad piece in a number list raises here too, out of
// Encode.
std::shared_ptr<TableData> TableCsvReader::Cell(std::string_view typeName, std::string_view text) {
    std::optional<TableData> value = Value(TypeOf(typeName), text);
    return value ? std::make_shared<TableData>(std::move(*value)) : nullptr;
}

// Nothing in the bytes tells a field's type or where it starts, so they can be read back only in
// order and with the same types. Single numbers that do not parse become 0, while a bad piece in a
// number list raises.
void TableCsvReader::Encode(Table::FILETYPE type, std::string_view text, std::string& out) {
    switch (type) {
        case FILETYPE::INT:
            return Put(out, NumberOrZero<int32_t>(text));
        case FILETYPE::INT64:
            return Put(out, NumberOrZero<int64_t>(text));
        case FILETYPE::FLOAT:
            return Put(out, NumberOrZero<float>(text));
        case FILETYPE::DOUBLE:
            return Put(out, NumberOrZero<double>(text));
        case FILETYPE::STRING:
            return PutString(out, text);
        case FILETYPE::BOOL:
            // A BOOL is upper-cased before it is compared with Table::TRUE, while BOOLARRAY pieces
            // must equal Table::ONE exactly. Any other text is false and raises nothing.
            return Put<uint8_t>(out, UpperEquals(text, Table::TRUE));
        case FILETYPE::INTARRAY:
            return PutNumberList<int32_t>(out, text, Table::INT);
        case FILETYPE::FLOATARRAY:
            return PutNumberList<float>(out, text, Table::FLOAT);
        case FILETYPE::BOOLARRAY:
            PutCount(out, PieceCount(text));
            ForEachPiece(text, [&](std::string_view piece) { Put<uint8_t>(out, piece == Table::ONE); });
            return;
        case FILETYPE::STRINGARRAY:
            PutCount(out, PieceCount(text));
            ForEachPiece(text, [&](std::string_view piece) { PutString(out, piece); });
            return;
        case FILETYPE::UNKNOW:
            return;  // no value and no place in the row
    }
}

std::optional<TableData> TableCsvReader::Value(Table::FILETYPE type, std::string_view text) {
    std::string bytes;
    Encode(type, text, bytes);
    BinaryReader reader(bytes);
    // For UNKNOW the buffer is empty, and Read answers none for that code without reading.
    return TableCells::Read(reader, static_cast<uint8_t>(type));
}

// Answers false for a bad header or a row ending in a lone quote mark. Rows added before such a
// mark are not taken out of the map.
bool TableCsvReader::Read(Table& table, std::string_view text, const std::string& filename) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Left in place, the mark would become part of the first type name, which would then match no
    // type.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    LineCursor lines(text);
    // `lines` is captured by reference, so the message names the line reached when it fails, not
    // the one where this was made.
    auto fail = [&](const std::string& reason) {
        LMDebuger::LogError("Failed to read table '" + filename + "' at line " +
                                std::to_string(lines.Number()) + ": " + reason + ".",
                            LoggeTag::FRAMEWORK);
        return false;
    };
    try {
        std::string_view line;
        // Empty text is a success with no rows, and mNameList is not filled.
        if (!lines.Next(line)) return true;
        // Must live as long as typeNames, whose views point into it.
        const std::string upperTypes = Upper(line);
        const std::vector<std::string_view> typeNames = Split(upperTypes, Table::SPLITCHAR1);
        if (!lines.Next(line)) return fail("the name row is missing");
        std::vector<std::string_view> names = Split(line, Table::SPLITCHAR1);
        table.mNameList.emplace(names.begin(), names.end());
        if (names.size() != typeNames.size())
            return fail("the table has " + std::to_string(typeNames.size()) + " types and " +
                        std::to_string(names.size()) + " names");

        std::vector<FILETYPE> types;
        std::vector<bool> hasCells;
        for (std::string_view name : typeNames) {
            types.push_back(TypeOf(name));
            // An UNKNOW column keeps its position, so later fields still line up with their types,
            // but it gets no cell.
            hasCells.push_back(types.back() != FILETYPE::UNKNOW);
        }
        const auto columns = std::make_shared<const TableColumns>(
            std::vector<std::string>(names.begin(), names.end()), hasCells);

        TableRowMap& rows = *table.m_map;
        std::vector<uint8_t> codes;
        for (FILETYPE type : types) codes.push_back(static_cast<uint8_t>(type));
        auto cells = std::make_shared<TableCells>(columns, std::move(codes), rows.SharedKeys());
        // May end with this call: each record's shared pointer keeps the chunks alive.
        TableChunkStore<TableRecord> rowStore;
        std::string rowBytes;
        RowOut out{rowBytes};
        while (lines.Next(line)) {
            if (line.empty()) continue;
            try {
                rowBytes.clear();
                out.filled = 0;
                // The row is parsed whole before anything is kept or added, so a row that raises
                // leaves no part of itself in the cells or the map.
                if (ParseRow(line, types, out, rows) == RowEnd::LoneQuote)
                    return fail("a quote mark ends the row");
                // The record takes the size as a uint32_t, and the cast below would cut off a
                // larger one.
                if (rowBytes.size() > UINT32_MAX) throw std::length_error("the row takes more than 4 GiB");
                // The cells take about the room of their text.
                char* kept = cells->Keep(rowBytes.size(), text.size());
                std::memcpy(kept, rowBytes.data(), rowBytes.size());
                auto record = rowStore.Make(TableRecord(cells, kept, static_cast<uint32_t>(rowBytes.size()),
                                                        static_cast<uint32_t>(out.filled)));
                // Taken before `record` is moved into the map. It stays good because rowStore
                // holds the chunks and their objects never move.
                TableRecord* placed = record.get();
                // A key already taken keeps its first row; the new row's bytes go.
                const size_t at = rows.Add(out.key, out.keyHash, std::move(record));
                if (at == TableRowMap::kNone)
                    cells->TakeBack(kept);
                else
                    placed->Position(at);
            } catch (const std::exception& e) {
                const std::string text = "Failed to read table '" + filename + "' at line " +
                                         std::to_string(lines.Number()) + ": " + e.what() +
                                         "; the rows from that line on are dropped.";
                LMDebuger::LogError(text, LoggeTag::FRAMEWORK);
                Util::LogFirebaseException(text);
                return true;
            }
        }
        return true;
    } catch (const std::exception& e) {
        // Reached from the header and the setup before the rows; what a row raises ends in the
        // handler inside the loop.
        return fail(e.what());
    }
}

}  // namespace FrameWork
