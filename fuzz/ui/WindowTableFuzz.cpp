// Window tables from downloaded bundles: the first byte picks the typed
// binary layout (odd) or CSV text (even), the rest is the table. Reading the
// rows as windows fails with std::runtime_error on a missing column or a
// non-integer id; anything else escaping is a fault.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "content/Table.h"
#include "ui/UIManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool binary = data[0] & 1;
    FrameWork::Table table;
    table.Name = "uiconfig";
    try {
        if (binary)
            table.LoadTable(std::span<const uint8_t>(data + 1, size - 1), "uiconfig.bytes");
        else
            table.LoadTable(std::string(reinterpret_cast<const char*>(data + 1), size - 1), "uiconfig.csv");
    } catch (const std::exception&) {
        return 0;  // the table reader's own failure
    }
    try {
        const auto infos = FrameWork::UIManager::ReadUIInfos(table);
        const auto* rows = table.values();
        if (infos.size() > (rows ? rows->size() : 0)) __builtin_trap();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
