#pragma once

namespace postfx {

// The bloom model of a post-processing stack, read and written as a whole:
// `present` says whether the stack has one at all.
struct BloomSettings {
    bool present = false;
    bool enabled = true;
    float intensity = 1.0f;
};

}  // namespace postfx
