// Typed table cells to text (FileHelper::ReadFromBinary).
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "framework/BinaryReader.h"
#include "framework/FileHelper.h"

namespace FrameWork {

namespace {

enum class Cell {
    Unknown,
    Int,
    Int64,
    Float,
    Double,
    Bool,
    String,
    IntArray,
    FloatArray,
    BoolArray,
    StringArray
};

Cell CellOf(std::string_view name) {
    switch (name.size()) {
        case 3:
            return name == "INT" ? Cell::Int : Cell::Unknown;
        case 4:
            return name == "BOOL" ? Cell::Bool : Cell::Unknown;
        case 5:
            if (name == "INT64") return Cell::Int64;
            return name == "FLOAT" ? Cell::Float : Cell::Unknown;
        case 6:
            if (name == "STRING") return Cell::String;
            return name == "DOUBLE" ? Cell::Double : Cell::Unknown;
        case 8:
            return name == "INTARRAY" ? Cell::IntArray : Cell::Unknown;
        case 9:
            return name == "BOOLARRAY" ? Cell::BoolArray : Cell::Unknown;
        case 10:
            return name == "FLOATARRAY" ? Cell::FloatArray : Cell::Unknown;
        case 11:
            return name == "STRINGARRAY" ? Cell::StringArray : Cell::Unknown;
        default:
            return Cell::Unknown;
    }
}

// Shortest text that reads back to the same value; '.' whatever the locale.
// Formatted into a local buffer with the format compiled in: a million cells
// go through here, and a run-time format string into a growing string cost
// most of their time.
template <class T>
void AppendNumber(std::string& sb, T value) {
    char text[fmt::detail::max_value<uint8_t>()];
    const char* end = fmt::format_to(text, FMT_COMPILE("{}"), value);
    sb.append(text, static_cast<size_t>(end - text));
}

void AppendBool(std::string& sb, bool value) {
    sb.append(value ? "True" : "False");
}

// Comma-separated-text quoting: inner quotes doubled, and the whole between
// quotes when it holds a comma.
// Whether the text holds a comma or a quote mark, eight bytes at a time:
// most texts hold neither, and a search per mark cost more than the rest of
// the cell.
bool HasCommaOrQuote(std::string_view text) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    auto anyZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (anyZeroByte(word ^ (kOnes * ',')) || anyZeroByte(word ^ (kOnes * '"'))) return true;
    }
    for (; i < text.size(); ++i)
        if (text[i] == ',' || text[i] == '"') return true;
    return false;
}

void AppendQuoted(std::string& sb, std::string_view text) {
    if (!HasCommaOrQuote(text)) {
        sb.append(text);
        return;
    }
    const bool comma = text.find(',') != std::string_view::npos;
    if (comma) sb.push_back('"');
    for (;;) {
        auto at = text.find('"');
        if (at == std::string_view::npos) break;
        sb.append(text.substr(0, at + 1)).push_back('"');
        text.remove_prefix(at + 1);
    }
    sb.append(text);
    if (comma) sb.push_back('"');
}

void AppendText(std::string& sb, std::string_view text, bool specialString) {
    if (specialString)
        AppendQuoted(sb, text);
    else
        sb.append(text);
}

// The count is only a loop bound: nothing is reserved for it, so a huge
// count from bad data fails at the end of the data, not at an allocation.
template <class ReadAppend>
void AppendArray(BinaryReader& br, std::string& sb, const ReadAppend& readAppend) {
    int32_t count = br.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) sb.push_back('|');
        readAppend();
    }
}

}  // namespace

void FileHelper::ReadFromBinary(BinaryReader& br, std::string_view typeName, std::string& sb,
                                bool specialString) {
    switch (CellOf(typeName)) {
        case Cell::Int:
            AppendNumber(sb, br.ReadInt32());
            break;
        case Cell::Int64:
            AppendNumber(sb, br.ReadInt64());
            break;
        case Cell::Float:
            AppendNumber(sb, br.ReadSingle());
            break;
        case Cell::Double:
            AppendNumber(sb, br.ReadDouble());
            break;
        case Cell::Bool:
            AppendBool(sb, br.ReadBoolean());
            break;
        case Cell::String:
            AppendText(sb, br.ReadStringView(), specialString);
            break;
        case Cell::IntArray:
            AppendArray(br, sb, [&] { AppendNumber(sb, br.ReadInt32()); });
            break;
        case Cell::FloatArray:
            AppendArray(br, sb, [&] { AppendNumber(sb, br.ReadSingle()); });
            break;
        case Cell::BoolArray:
            AppendArray(br, sb, [&] { AppendBool(sb, br.ReadBoolean()); });
            break;
        case Cell::StringArray: {
            std::string joined;
            AppendArray(br, joined, [&] { joined.append(br.ReadStringView()); });
            AppendText(sb, joined, specialString);
            break;
        }
        case Cell::Unknown:
            break;
    }
}

}  // namespace FrameWork
