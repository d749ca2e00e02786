// Extraction of a 200 MB archive (200 files of 1 MiB, deflated) through the
// extraction worker's entry writer with its 4 KiB read buffer, against
// `unzip -q` of the same archive into a fresh folder, in the same process.
// Printed: our time / unzip's time.
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/BenchRatio.h"

#include "CommandReference.h"

#include "update/ZipArchive.h"

namespace {

namespace fs = std::filesystem;
// A twentieth of the archive in the quick pass: making it is most of the run.
const int kFiles = benchsupport::QuickRun() ? 10 : 200;
constexpr size_t kFileSize = 1 << 20;

// Set by the benchmark and read by main once the run is over; 0 if the benchmark was filtered out.
double g_ratio = 0;

const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / ("bench_unzip." + std::to_string(::getpid()));
    return root;
}

// Text-like bytes that deflate to roughly a third.
std::string Payload(int seed) {
    // Seeding with the file's index makes the files differ from one another while every run packs
    // the same bytes.
    std::mt19937 random(static_cast<unsigned>(seed));
    static const char* words[] = {"bundle ", "asset ", "story ", "cloth ", "scene ", "table ", "lua ", "\n"};
    std::string out;
    out.reserve(kFileSize);
    while (out.size() < kFileSize) {
        out += words[random() % 8];
        // A random letter after each word breaks up the repeats, which would otherwise deflate
        // much further.
        out += static_cast<char>('a' + random() % 26);
    }
    // A round adds at most 8 characters, so the text can end up to 7 bytes over and is cut to the
    // exact size.
    out.resize(kFileSize);
    return out;
}

// The lambda initialises a static, so the archive is written at the first call and later calls
// only return its path. The benchmark makes that call before its loop, which keeps the packing out
// of the timings.
const std::string& Archive() {
    static const std::string path = [] {
        fs::create_directories(Root());
        std::string file = (Root() / "content.zip").string();
        int error = 0;
        zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive) throw std::runtime_error("cannot create the archive");
        std::vector<std::string> payloads;
        // zip_source_buffer does not copy, and its last argument of 0 leaves ownership here.
        // libzip reads the bytes in zip_close, so every payload has to stay alive and in place
        // until then; reserving stops the vector from moving its strings.
        payloads.reserve(static_cast<size_t>(kFiles));
        for (int i = 0; i < kFiles; ++i) {
            payloads.push_back(Payload(i));
            zip_source_t* source =
                zip_source_buffer(archive, payloads.back().data(), payloads.back().size(), 0);
            // Spreads the entries over ten folders: file 13 becomes pkg/3/file13.bndl.
            const std::string name = "pkg/" + std::to_string(i % 10) + "/file" + std::to_string(i) + ".bndl";
            if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
                throw std::runtime_error("cannot add an entry");
        }
        // The compression and the writing happen here, so a full disk, for example, shows up at
        // this call and not when entries are added.
        if (zip_close(archive) != 0) throw std::runtime_error("cannot write the archive");
        return file;
    }();
    return path;
}

void Fresh(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

void BM_ExtractAgainstUnzip(benchmark::State& state) {
    const std::string& archive = Archive();
    const fs::path ours = Root() / "ours";
    const fs::path theirs = Root() / "unzip";
    // Both targets are emptied before each iteration, outside the two timed parts, so neither side
    // overwrites earlier output. The -o flag keeps unzip from stopping to ask about an existing
    // file.
    g_ratio = benchsupport::AgainstCommand(
        state,
        [&] {
            Fresh(ours);
            Fresh(theirs);
        },
        [&] {
            // Opening the archive is part of our time, as unzip has to open it as well. One buffer
            // serves all entries.
            FrameWork::ZipArchive zip(archive);
            std::array<char, 4096> buffer{};
            for (int64_t i = 0; i < zip.EntryCount(); ++i) zip.Extract(i, ours.string(), buffer);
        },
        "unzip -q -o '" + archive + "' -d '" + theirs.string() + "'", "unzip");
}
BENCHMARK(BM_ExtractAgainstUnzip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::QuickRun() ? 1 : 3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Checked first, so a machine without unzip stops with a clear message before the costly
    // archive is made.
    if (std::system("command -v unzip > /dev/null 2>&1") != 0) {
        std::printf("unzip is not installed (scripts/install-deps adds it)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchsupport::ReferenceStartsAProcess("unzip -q");
    benchsupport::ReportRatio(
        "extracting " + std::to_string(static_cast<size_t>(kFiles) * (kFileSize >> 20)) + " MiB in " +
            std::to_string(kFiles) + " files / unzip -q of the same archive",
        g_ratio, 1.5);
    benchmark::Shutdown();
    fs::remove_all(Root());
    return 0;
}
