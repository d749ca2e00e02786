// CSV table text from downloaded bundles.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TableFuzzCommon.h"

// Copies the input into a string, embedded zero bytes included, loads it as CSV and holds the row
// count against the input size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tablefuzz::QuietLogs();
    FrameWork::Table table;
    table.Name = "fuzz";
    table.LoadTable(std::string(reinterpret_cast<const char*>(data), size), "fuzz.csv");
    tablefuzz::Walk(table, size);
    return 0;
}
