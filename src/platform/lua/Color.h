#pragma once

namespace luab {

// A colour as the scripts see it (fields r, g, b, a in 0..1).
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

}  // namespace luab
