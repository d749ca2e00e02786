// Parsing a 3 MB typed binary table, and the same rows as CSV text, against
// copying their bytes (what getting them out of an asset costs). A table is
// parsed on the frame that first asks for it, so the median parse must fit
// in half a frame at 30 fps; and a parsed table stays in memory until the
// game restarts, so it may hold at most three times its file on the heap.
// The run prints the ratios and the verdicts.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/BenchRatio.h"
#include "content/Table.h"

namespace {

constexpr size_t kTargetBytes = 3 * 1024 * 1024;
// About half a 30 fps frame: the parse shares its frame with the rest of the game.
constexpr double kHalfFrameSeconds = 0.016;
// The most heap a parsed table may hold, in multiples of its file.
constexpr double kHeapAim = 3.0;

class Bytes {
public:
    void Raw(const void* p, size_t n) { data.append(static_cast<const char*>(p), n); }
    template <class T>
    void Put(T v) {
        Raw(&v, sizeof v);
    }
    void String(const std::string& s) {
        size_t n = s.size();
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            Put<uint8_t>(n ? (b | 0x80) : b);
        } while (n);
        data += s;
    }
    std::string data;
};

struct Tables {
    std::string binary;
    std::string csv;
    int rows = 0;
};

// Eight columns of the kinds the game's tables hold, rows until the binary
// form reaches 3 MB; the CSV form carries the same rows.
const Tables& Data() {
    static const Tables tables = [] {
        Tables t;
        Bytes body;
        std::string csvRows;
        while (body.data.size() < kTargetBytes) {
            const int id = 100000 + t.rows;
            const std::string name = "item_" + std::to_string(id);
            const std::string desc = "A description of item " + std::to_string(t.rows % 977);
            const int level = t.rows % 90;
            const float price = static_cast<float>(t.rows % 1000) * 0.25f;
            const double weight = (t.rows % 313) * 0.125;
            const bool flag = t.rows % 3 == 0;
            const int tags[3] = {t.rows % 7, t.rows % 11, t.rows % 13};
            body.Put<int32_t>(id);
            body.String(name);
            body.Put<int32_t>(level);
            body.Put<float>(price);
            body.Put<int32_t>(3);
            for (int tag : tags) body.Put<int32_t>(tag);
            body.Put<uint8_t>(flag);
            body.String(desc);
            body.Put<double>(weight);
            char line[256];
            std::snprintf(line, sizeof line, "%d,%s,%d,%g,%d|%d|%d,%s,\"%s\",%g\n", id, name.c_str(), level,
                          price, tags[0], tags[1], tags[2], flag ? "true" : "false", desc.c_str(), weight);
            csvRows += line;
            ++t.rows;
        }
        const std::vector<std::pair<uint8_t, std::string>> columns = {
            {0, "id"},   {4, "name"}, {0, "level"}, {2, "price"},
            {6, "tags"}, {5, "flag"}, {4, "desc"},  {3, "weight"}};
        Bytes head;
        head.Put<int32_t>(t.rows + 2);
        head.Put<int32_t>(static_cast<int32_t>(columns.size()));
        for (const auto& c : columns) head.Put<uint8_t>(c.first);
        for (const auto& c : columns) head.String(c.second);
        t.binary = head.data + body.data;
        t.csv =
            "INT,STRING,INT,FLOAT,INTARRAY,BOOL,STRING,DOUBLE\nid,name,level,price,tags,flag,desc,weight\n" +
            csvRows;
        return t;
    }();
    return tables;
}

// Tables are freed at the soft restart or the quit, not on the frame that
// loads them, so freeing is kept out of the measured time.
void FreeUntimed(benchmark::State& state, std::unique_ptr<FrameWork::Table> table) {
    state.PauseTiming();
    table.reset();
    state.ResumeTiming();
}

const std::string& Source(bool binary) {
    return binary ? Data().binary : Data().csv;
}

void BM_CopyBytes(benchmark::State& state, bool binary) {
    const std::string& src = Source(binary);
    std::string dst(src.size(), '\0');
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

void BM_ParseTable(benchmark::State& state, bool binary) {
    const std::string& src = Source(binary);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(src.data()), src.size());
    for (auto _ : state) {
        auto table = std::make_unique<FrameWork::Table>();
        const bool ok = binary ? table->LoadTable(bytes, "bench.bytes") : table->LoadTable(src, "bench.csv");
        if (!ok || table->count() != Data().rows) state.SkipWithError("bad load");
        benchmark::DoNotOptimize(table.get());
        FreeUntimed(state, std::move(table));
    }
    state.counters["rows"] = Data().rows;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
}

BENCHMARK_CAPTURE(BM_CopyBytes, binary, true)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(BM_CopyBytes, csv, false)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(BM_ParseTable, binary, true)->Unit(benchmark::kMillisecond)->Repetitions(10);
BENCHMARK_CAPTURE(BM_ParseTable, csv, false)->Unit(benchmark::kMillisecond)->Repetitions(10);

// Keeps the median of each benchmark's repetitions: a table is parsed on the
// frame that asks for it, so the typical run is what a player sees.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name != "median" || r.error_occurred) continue;
            seconds[r.run_name.function_name] = r.GetAdjustedRealTime() / 1000.0;  // ms -> s
        }
    }
    std::map<std::string, double> seconds;
};

void Verdict(const char* what, double parse, double copy) {
    std::printf("%s parse / byte copy = %.1f (median per table)\n", what, copy > 0 ? parse / copy : 0.0);
    benchsupport::ReportBudget(std::string(what) + " table parse, median", parse * 1000.0,
                               kHalfFrameSeconds * 1000.0, " ms");
}

// Heap in use, as the allocator counts it: small blocks and mapped ones.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// What one parsed table holds on the heap, against its file.
void HeapVerdict(bool binary) {
    const std::string& src = Source(binary);
    const size_t before = HeapInUse();
    auto table = std::make_unique<FrameWork::Table>();
    const bool ok =
        binary ? table->LoadTable(std::span(reinterpret_cast<const uint8_t*>(src.data()), src.size()),
                                  "bench.bytes")
               : table->LoadTable(src, "bench.csv");
    const size_t after = HeapInUse();
    if (!ok) return;
    const double held = after > before ? static_cast<double>(after - before) : 0.0;
    std::printf("heap: %s table holds %.1f MB for its %.1f MB file\n", binary ? "binary" : "csv", held / 1e6,
                static_cast<double>(src.size()) / 1e6);
    benchsupport::ReportRatio(std::string(binary ? "binary" : "csv") + " table heap / file size",
                              held / static_cast<double>(src.size()), kHeapAim);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("binary table %zu bytes, csv table %zu bytes, %d rows\n", Data().binary.size(),
                Data().csv.size(), Data().rows);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    for (const char* kind : {"binary", "csv"}) {
        const std::string parse = std::string("BM_ParseTable/") + kind,
                          copy = std::string("BM_CopyBytes/") + kind;
        if (s.count(parse) && s.count(copy)) Verdict(kind, s[parse], s[copy]);
    }
    HeapVerdict(true);
    HeapVerdict(false);
    benchmark::Shutdown();
    return 0;
}
