// Pack index bytes from the content server: the first four bytes as the
// index head, the rest as the index body. Either the reader refuses them
// with its own error, or every record it gives has a sane range and a save
// path below its folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/LMDebuger.h"
#include "update/PackIndex.h"

using FrameWork::HttpDownLoad::PackIndex;
using FrameWork::HttpDownLoad::PackIndexError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        FrameWork::LogerConfig config;
        config.level = FrameWork::LoggerLevel::NONE;
        FrameWork::LMDebuger::InitLogerConfig(config);
        return true;
    }();
    (void)quiet;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        (void)PackIndex::ReadLength(bytes.substr(0, 4));
    } catch (const PackIndexError&) {
    }
    const std::string root = "/save";
    try {
        auto index =
            PackIndex::Parse(bytes.size() > 4 ? bytes.substr(4) : std::string_view(), "http://h/p", root);
        for (const auto& [name, record] : *index) {
            if (!record->RequestRange || record->RequestRange->first < 0 ||
                record->RequestRange->second < record->RequestRange->first)
                __builtin_trap();
            if (!record->FilePath || record->FilePath->rfind(root + "/", 0) != 0 ||
                record->FilePath->find("/../") != std::string::npos)
                __builtin_trap();
        }
    } catch (const PackIndexError&) {
    }
    return 0;
}
