// Archive bytes as they would arrive from a content server, extracted
// entry by entry into a fresh folder. Whatever the bytes, every entry is
// either written below the folder or refused with the archive's own errors,
// and nothing appears beside the folder.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/LMDebuger.h"
#include "framework/PathTool.h"
#include "update/ZipArchive.h"

namespace fs = std::filesystem;
using FrameWork::ZipArchive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path root = [] {
        FrameWork::LogerConfig config;
        config.level = FrameWork::LoggerLevel::NONE;
        FrameWork::LMDebuger::InitLogerConfig(config);
        return fs::temp_directory_path() / ("fuzz_zip_archive." + std::to_string(::getpid()));
    }();
    fs::remove_all(root);
    fs::create_directories(root / "out");
    const fs::path input = root / "in.zip";
    {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ZipArchive::Utf8Names = size > 0 && (data[0] & 1);
    try {
        ZipArchive archive(input.string());
        std::array<char, 4096> buffer{};
        for (int64_t i = 0; i < archive.EntryCount() && i < 64; ++i) {
            try {
                archive.Extract(i, (root / "out").string(), buffer);
            } catch (const FrameWork::ZipError&) {
            } catch (const FrameWork::UnsafePathError&) {
            }
        }
        (void)ZipArchive::CountFiles(input.string());
    } catch (const FrameWork::ZipError&) {
    }
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path() != input && entry.path() != root / "out") std::abort();
    for (const auto& entry : fs::recursive_directory_iterator(root / "out"))
        if (entry.is_symlink()) std::abort();
    fs::remove_all(root);
    return 0;
}
