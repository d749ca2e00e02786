// sample-dictionary SOURCE OUT: writes the sample's language table, kept as
// readable "key,text" lines, in the binary layout the game reads its
// dictionary tables in. The first line names the columns; a text runs to
// the end of its line, commas included; empty lines are skipped.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "content/ByteWriter.h"
#include "content/Table.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "sample-dictionary: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: sample-dictionary SOURCE OUT");
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return Fail(std::string("cannot read '") + argv[1] + "'");
    std::vector<std::pair<std::string, std::string>> rows;
    std::string line;
    bool header = true;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto comma = line.find(',');
        if (comma == std::string::npos || comma == 0)
            return Fail(std::string(argv[1]) + ":" + std::to_string(number) + ": want key,text");
        if (header) {
            header = false;
            continue;
        }
        rows.emplace_back(line.substr(0, comma), line.substr(comma + 1));
    }
    if (header) return Fail(std::string(argv[1]) + ": no header line");

    using Type = FrameWork::Table::FILETYPE;
    FrameWork::ByteWriter out;
    // The row total counts the two header rows of the table's CSV form.
    out.WriteInt32(static_cast<int32_t>(rows.size() + 2));
    out.WriteInt32(2);
    out.WriteByte(static_cast<uint8_t>(Type::STRING));
    out.WriteByte(static_cast<uint8_t>(Type::STRING));
    out.WriteString("key");
    out.WriteString("text");
    for (const auto& [key, text] : rows) {
        out.WriteString(key);
        out.WriteString(text);
    }
    // Whole or not at all: a cut table would fail only when the game reads it.
    const std::string target = argv[2];
    const std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(out.Data().data(), static_cast<std::streamsize>(out.Data().size()));
        if (!file.flush()) return Fail("cannot write '" + temporary + "'");
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) return Fail("cannot write '" + target + "'");
    return 0;
}
