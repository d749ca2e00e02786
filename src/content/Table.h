#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/TableData.h"
#include "content/TableRecord.h"
#include "content/TableRowMap.h"

namespace host {
class TextAsset;
}

namespace FrameWork {

// A data table: rows keyed by the text of their first cell, in file order,
// each a map from column name to a typed cell. Loaded from CSV text or from
// the typed binary layout. A table that never loaded (or was disposed) has no
// row map: the row queries then raise NullObjectError naming the table.
class Table {
public:
    // Column types; the code is stored as one byte in binary files and cells.
    enum class FILETYPE : uint8_t {
        INT = 0,
        INT64 = 1,
        FLOAT = 2,
        DOUBLE = 3,
        STRING = 4,
        BOOL = 5,
        INTARRAY = 6,
        FLOATARRAY = 7,
        BOOLARRAY = 8,
        STRINGARRAY = 9,
        UNKNOW = 10,
    };

    // Type names of a CSV type row. CHAR has no code: its cells are null.
    static constexpr const char* INT = "INT";
    static constexpr const char* INT64 = "INT64";
    static constexpr const char* FLOAT = "FLOAT";
    static constexpr const char* DOUBLE = "DOUBLE";
    static constexpr const char* STRING = "STRING";
    static constexpr const char* CHAR = "CHAR";
    static constexpr const char* BOOL = "BOOL";
    static constexpr const char* INTARRAY = "INTARRAY";
    static constexpr const char* FLOATARRAY = "FLOATARRAY";
    static constexpr const char* BOOLARRAY = "BOOLARRAY";
    static constexpr const char* STRINGARRAY = "STRINGARRAY";

    static constexpr const char* ONE = "1";      // a true BOOLARRAY element
    static constexpr const char* TRUE = "TRUE";  // a true BOOL cell, upper-cased
    static constexpr char SPLITCHAR1 = ',';      // field separator
    static constexpr char SPLITCHARZERO = '\0';  // end of row
    static constexpr char SPLITCHAR2 = '"';      // quote mark
    static constexpr char SPLITCHAR3 = '|';      // array element separator

    // No row map until a loader makes one.
    Table() = default;
    // An empty row map with that capacity.
    explicit Table(int capacity);

    // The name the table was requested under.
    std::string Name;

    // Binary when the configuration's useBinary is set, else CSV text.
    bool LoadTable(const host::TextAsset& asset, const std::string& filename);
    // Typed binary layout. A failure is logged; the rows read before it stay.
    bool LoadTable(std::span<const uint8_t> bytes, const std::string& filename);
    // CSV text, into a new empty row map.
    bool LoadTable(const std::string& text, const std::string& filename);

    // The column names in file order; null when never loaded.
    const std::vector<std::string>* GetNameList() const { return mNameList ? &*mNameList : nullptr; }

    int32_t count() const;
    std::shared_ptr<TableRecord> query(std::string_view key) const;
    // The row keyed by the decimal text of `id` ("7", "-3").
    std::shared_ptr<TableRecord> query(int32_t id) const;
    // The row at that position in row order; null outside 0 .. count() - 1.
    std::shared_ptr<TableRecord> queryIndex(int32_t index) const;
    bool contains(std::string_view key) const;
    bool contains(int32_t id) const;

    // Null when the table has no row map.
    const std::vector<std::string>* keys() const { return m_map ? &m_map->Keys() : nullptr; }
    const std::vector<std::shared_ptr<TableRecord>>* values() const {
        return m_map ? &m_map->Values() : nullptr;
    }
    std::optional<std::vector<std::shared_ptr<TableRecord>>> GetValueArray() const;

    // Does nothing (kept for the scripts that call it).
    void clear() {}
    // Disposes every row and drops the row map and the column names.
    void Dispose();

    // The cell of a CSV field; null for a type that is not a FILETYPE name.
    // A list piece that is not a number raises std::invalid_argument.
    static std::shared_ptr<TableData> GenTabelData(std::string_view typeName, std::string_view text);

private:
    friend class TableCsvReader;
    friend class TableBinaryReader;

    const TableRowMap& Rows(const char* operation) const;

    std::optional<TableRowMap> m_map;
    std::optional<std::vector<std::string>> mNameList;
};

}  // namespace FrameWork
