// Feeds arbitrary bytes to the ".skel" reader, then plays every animation it
// read on a state; a bad one may only fail with std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/animation/SkeletalAnimation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<host::SkeletonData> skeleton;
    try {
        skeleton = host::SkeletonData::Read("fuzz/fuzz.skel",
                                            std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    host::SkeletalState state(skeleton);
    int track = 0;
    for (auto& a : skeleton->Animations()) {
        state.SetAnimation(track % 4, a.name, track % 2 == 0);
        ++track;
    }
    for (int i = 0; i < 4; ++i) state.Update(0.3);
    return 0;
}
