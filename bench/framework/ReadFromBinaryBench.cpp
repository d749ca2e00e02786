// One million typed cells rendered as text by FileHelper::ReadFromBinary
// against a plain memcpy of the same bytes. Prints the ratio of their times.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "framework/BinaryReader.h"
#include "framework/FileHelper.h"

namespace {

// Builds one byte stream of mixed cells and a parallel list of type names, then times decoding the
// stream against copying it. The stream carries no type tags, so a reader has to walk g_types in
// the order MakeTable filled it; one wrong type would shift every later cell. main builds the
// table before any benchmark runs, because both benchmarks take their input and their sizes from
// these globals.
constexpr size_t kCells = 1'000'000;
constexpr size_t kColumns = 8;
std::string g_bytes;
std::vector<const char*> g_types;

template <class T>
void Put(T value) {
    // Copies the value's bytes as they lie in memory, so numbers go into the stream in the byte
    // order of the machine.
    char b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    g_bytes.append(b, sizeof(T));
}
void PutString(const std::string& s) {
    size_t n = s.size();
    // The length goes out seven bits at a time, lowest first, with the top bit set while more
    // follow. A length of 300 becomes 0xAC 0x02: 300 & 0x7F is 0x2C, plus 0x80, then 300 >> 7 is
    // 2. Testing at the end of the loop makes an empty string still write its single zero byte.
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        if (n) b |= 0x80;
        g_bytes.push_back(static_cast<char>(b));
    } while (n);
    g_bytes += s;
}

// A table of eight columns: id, name, weight, flag, tags, price, labels, note.
void MakeTable() {
    const char* columns[kColumns] = {"INT",      "STRING", "FLOAT",       "BOOL",
                                     "INTARRAY", "DOUBLE", "STRINGARRAY", "STRING"};
    // 1,000,000 cells over 8 columns give exactly 125,000 full rows. g_types gets one entry per
    // cell, so the same index serves both.
    for (size_t i = 0; i < kCells; ++i) {
        size_t c = i % kColumns;
        g_types.push_back(columns[c]);
        switch (c) {
            case 0:
                Put<int32_t>(static_cast<int32_t>(i));
                break;
            case 1:
                PutString("item_" + std::to_string(i));
                break;
            case 2:
                Put<float>(static_cast<float>(i) * 0.25f);
                break;
            case 3:
                g_bytes.push_back(static_cast<char>(i & 1));
                break;
            // An array is its element count followed by the elements, here 3 and then three
            // integers.
            case 4:
                Put<int32_t>(3);
                Put<int32_t>(1);
                Put<int32_t>(-20);
                Put<int32_t>(300);
                break;
            case 5:
                Put<double>(static_cast<double>(i) / 3.0);
                break;
            // Two strings follow the count. The second holds a comma and quotes, characters that
            // also matter in comma-separated text.
            case 6:
                Put<int32_t>(2);
                PutString("red");
                PutString("big, \"new\"");
                break;
            case 7:
                PutString("a note that says \"hello\"");
                break;
        }
    }
}

void BM_ReadFromBinary1M(benchmark::State& state) {
    std::string sb;
    sb.reserve(4096);
    for (auto _ : state) {
        // A new reader for each pass starts again at the first byte; one kept across passes would
        // already stand at the end of the data.
        FrameWork::BinaryReader br(g_bytes);
        for (size_t i = 0; i < kCells; ++i) {
            // The text is dropped at the start of a row, not after each cell, so the buffer holds
            // at most one row's output and does not grow with the million cells.
            if (i % kColumns == 0) sb.clear();
            FrameWork::FileHelper::ReadFromBinary(br, g_types[i], sb, true);
            sb.push_back(',');
        }
        benchmark::DoNotOptimize(sb.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_bytes.size()));
}
BENCHMARK(BM_ReadFromBinary1M)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
    // Allocated before the timed loop, so only the copying is measured.
    std::string copy(g_bytes.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), g_bytes.data(), g_bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the repeated
        // memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_bytes.size()));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    MakeTable();
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double cells = reporter.times["BM_ReadFromBinary1M"], copy = reporter.times["BM_MemcpySameBytes"];
    // Both benchmarks report in milliseconds, so the units cancel: with a 2 ms copy, the limit of
    // 25 allows 50 ms of decoding.
    benchsupport::ReportRatio("ReadFromBinary of 1M cells / memcpy of the same bytes", cells / copy, 25);
    benchmark::Shutdown();
    return 0;
}
