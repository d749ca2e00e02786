// The web services' reply readers and the download's name from arbitrary
// bytes: a storage reply, a report reply, or none; a file name that stays in
// its folder, or none. Never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "publisher/KivoInGameReporting.h"
#include "publisher/KivoStorageService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    KivoStorageService::WebRequestReturn::Parse(body);
    KivoInGameReporting::WebRequestReturn::Parse(body);
    if (auto name = KivoStorageService::NameOfDownload(std::string(body))) {
        const std::string& n = name->name;
        if (n.empty() || n == "." || n == ".." ||
            n.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
            __builtin_trap();
    }
    return 0;
}
