// The preference store reading a file of arbitrary bytes. A file that is no
// store is moved aside with one warning; whatever was read saves and reads
// back to the same values.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/host/Preferences.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string Folder() {
    static const std::string folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("lumara-fuzz-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = Folder() + "/prefs.json";
    std::error_code ec;
    std::filesystem::remove(file + ".corrupt", ec);
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (!f) return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    int warnings = 0;
    host::Preferences prefs(file, nullptr, [&](const std::string&) { ++warnings; });
    const bool setAside = std::filesystem::exists(file + ".corrupt", ec);
    Check(warnings == (setAside ? 1 : 0));
    Check(setAside != std::filesystem::exists(file, ec));

    // What was read survives a save and a fresh read.
    for (const char* key : {"k", "GameAPPKey", "QulityKey", "Volume", ""}) {
        std::string s = prefs.GetString(key, "\x01");
        int i = prefs.GetInt(key, -7);
        float v = prefs.GetFloat(key, -7.5f);
        (void)s;
        (void)i;
        (void)v;
    }
    prefs.SetInt("fuzz.int", 3);
    if (!prefs.Save()) return 0;
    host::Preferences again(file, nullptr, [&](const std::string&) { ++warnings; });
    Check(warnings == (setAside ? 1 : 0));
    Check(again.GetInt("fuzz.int") == 3);
    for (const char* key : {"k", "GameAPPKey", "QulityKey", "Volume", ""}) {
        Check(again.HasKey(key) == prefs.HasKey(key));
        Check(again.GetString(key, "\x01") == prefs.GetString(key, "\x01"));
        Check(again.GetInt(key, -7) == prefs.GetInt(key, -7));
    }
    return 0;
}
