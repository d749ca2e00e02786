// Feeds arbitrary bytes to the ".playable" reader, then plays what it read;
// a bad one may only fail with std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/animation/TimelineAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<host::TimelineAsset> asset;
    try {
        asset = host::TimelineAsset::Read("fuzz/fuzz.playable",
                                          std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    // Every output must lead to its track, as the clip listing assumes.
    volatile size_t clips = 0;
    for (auto& o : asset->Outputs()) {
        auto* track = asset->FindTrack(o.sourceKey);
        if (!track) __builtin_trap();
        clips = clips + track->clips.size();
    }
    return 0;
}
