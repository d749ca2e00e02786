/*
 * Unpacks an archive on the main thread in slices of a few files a frame. RunUnZip starts the
 * routine, which counts each written file, reports progress and yields after a full slice, and
 * ends in one done or failed report. The archive is closed before either final report, so
 * callbacks run with it already released.
 */
#include "update/UnZip.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <vector>

#include "update/ZipArchive.h"

namespace FrameWork {

namespace {

constexpr size_t kCopyBuffer = 1024 * 1024;
constexpr int kFilesPerFrame = 5;

}  // namespace

void UnZip::RunUnZip(const std::string& FilePath, const std::string& OutPath) {
    StartRoutine(Extract(FilePath, OutPath), "UnZip");
}

uint32_t UnZip::GetFileCount(const std::string& FilePath) {
    return static_cast<uint32_t>(ZipArchive::CountFiles(FilePath));
}

// The paths are taken by value because the routine outlives the call: references to the caller's
// strings could dangle after the first wait.
host::Routine UnZip::Extract(std::string filePath, std::string outPath) {
    auto archive = std::make_unique<ZipArchive>(filePath);
    std::filesystem::create_directories(outPath);
    std::vector<char> buffer(kCopyBuffer);
    int step = 0;
    for (int64_t i = 0; i < archive->EntryCount(); ++i) {
        std::string name;
        bool written = false;
        try {
            name = archive->EntryName(i);
            written = archive->Extract(i, outPath, buffer);
        } catch (const std::exception&) {
            archive.reset();
            ReportFailed(name);
            co_return;
        }
        if (!written) continue;
        ++UnZipFileCount;
        // Entries that write nothing do not use up the slice. From a zero count, 12 files report
        // progress at 5 and 10, and the last two are followed only by the done report.
        if (++step == kFilesPerFrame) {
            step = 0;
            ReportProgress(UnZipFileCount);
            co_await host::WaitNextFrame{};
        }
    }
    archive.reset();
    ReportDone();
}

}  // namespace FrameWork
