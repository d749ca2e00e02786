#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/host/Component.h"
#include "platform/host/Routine.h"
#include "update/UnZipReporter.h"

namespace FrameWork {

// Extracts an archive on the main thread in a routine, five files a frame,
// stopping at the first entry that cannot be written.
class UnZip : public host::Component, public UnZipReporter<std::function<void(const std::string& filename)>> {
public:
    uint32_t UnZipFileCount = 0;

    // Starts the extraction routine; its first files are written inside
    // this call. An archive that cannot be read ends it with an error and
    // no report.
    void RunUnZip(const std::string& FilePath, const std::string& OutPath);
    // File entries; raises ZipError for a missing or unreadable archive.
    static uint32_t GetFileCount(const std::string& FilePath);
    void Resest() { UnZipFileCount = 0; }

private:
    host::Routine Extract(std::string filePath, std::string outPath);
};

}  // namespace FrameWork
