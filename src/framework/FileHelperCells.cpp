// Typed table cells to text (FileHelper::ReadFromBinary).
#include <cstdint>
#include <cstring>
#include <iterator>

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
template <class T>
void AppendNumber(std::string& sb, T value) {
    fmt::format_to(std::back_inserter(sb), "{}", value);
}

void AppendBool(std::string& sb, bool value) {
    sb.append(value ? "True" : "False");
}

// Comma-separated-text quoting: inner quotes doubled, and the whole between
// quotes when it holds a comma.
void AppendQuoted(std::string& sb, std::string_view text) {
    bool comma = text.find(',') != std::string_view::npos;
    if (comma) sb.push_back('"');
    for (;;) {
        auto quote = text.find('"');
        if (quote == std::string_view::npos) break;
        sb.append(text.substr(0, quote + 1)).push_back('"');
        text.remove_prefix(quote + 1);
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
