// Label parameter tables from downloaded bundles: the first byte picks the
// typed binary layout (odd) or CSV text (even), the rest is the table. The
// rows then become parameters; a damaged table or row fails with
// std::runtime_error, and anything else escaping is a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "content/Table.h"
#include "ui/UILabelParamLanguageConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool binary = data[0] & 1;
    FrameWork::Table table;
    table.Name = "uilabelparam-0";
    try {
        if (binary)
            table.LoadTable(std::span<const uint8_t>(data + 1, size - 1), "uilabelparam-0.bytes");
        else
            table.LoadTable(std::string(reinterpret_cast<const char*>(data + 1), size - 1),
                            "uilabelparam-0.csv");
    } catch (const std::exception&) {
        return 0;  // the table reader's own failure
    }
    FrameWork::UILabelParamLanguageConfig config(0);
    try {
        config.LoadRows(table, "uilabelparam-0");
    } catch (const std::runtime_error&) {
    }
    const auto* rows = table.values();
    if (config.mParamMap.size() > (rows ? rows->size() : 0)) __builtin_trap();
    return 0;
}
