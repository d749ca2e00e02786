// Typed table cells from downloaded bytes: each input is a run of cells, one
// byte choosing the type (and the quoting) before each cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BinaryReader.h"
#include "framework/FileHelper.h"

namespace {

constexpr const char* kTypes[] = {"INT",      "INT64",     "FLOAT",      "DOUBLE",      "BOOL", "STRING",
                                  "INTARRAY", "BOOLARRAY", "FLOATARRAY", "STRINGARRAY", "NOPE"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FrameWork::BinaryReader br(bytes);
    std::string sb;
    try {
        while (br.Remaining() > 0) {
            uint8_t selector = br.ReadByte();
            const char* type = kTypes[(selector & 0x7F) % (sizeof kTypes / sizeof kTypes[0])];
            FrameWork::FileHelper::ReadFromBinary(br, type, sb, (selector & 0x80) != 0);
            // A cell never reads past its data and never hands out more text
            // than a few bytes of it can make.
            if (br.Position() > bytes.size()) __builtin_trap();
            if (sb.size() > 64 * bytes.size() + 64) __builtin_trap();
        }
    } catch (const FrameWork::EndOfStreamError&) {
    }
    return 0;
}
