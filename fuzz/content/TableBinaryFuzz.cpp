// Typed binary tables from downloaded bundles.
#include <cstddef>
#include <cstdint>
#include <span>

#include "TableFuzzCommon.h"

// Loads the input into a fresh binary table and walks its rows; nothing is caught here, so any
// escaping exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tablefuzz::QuietLogs();
    FrameWork::Table table;
    table.Name = "fuzz";
    table.LoadTable(std::span<const uint8_t>(data, size), "fuzz.bytes");
    tablefuzz::Walk(table, size);
    return 0;
}
