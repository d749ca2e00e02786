#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "content/Table.h"

namespace FrameWork {

class BinaryReader;

// Reads the typed binary tables and the dictionary tables. Every count and
// length in the data is checked against the bytes that remain before
// anything is allocated for it, so a damaged or hostile file fails instead of
// reserving memory it does not hold.
class TableBinaryReader {
public:
    using Dictionary = std::unordered_map<std::string, std::string>;

    // Replaces the table's row map and column names. A failure is logged
    // with LMDebuger.LogException and answers false; the rows read before
    // the failing one stay.
    static bool Read(Table& table, std::string_view bytes, const std::string& filename);
    // Key and value strings after a table header whose columns are ignored;
    // the last of repeated keys wins. Raises std::runtime_error (or
    // EndOfStreamError) for data that does not fit the layout.
    static Dictionary ReadDictionary(std::string_view bytes);

private:
    struct Header;
    static Header ReadHeader(BinaryReader& reader);
    static std::string ReadKey(BinaryReader& reader, uint8_t code);
};

}  // namespace FrameWork
