#pragma once
#include <cstdint>
#include <vector>

#include "platform/host/Asset.h"

namespace host {

// Image files from pictures, top row first as files keep them. Each answers
// empty bytes when it cannot encode (a destroyed picture, a failing codec).
class ImageEncoder {
public:
    static std::vector<uint8_t> EncodeToPNG(const Texture& picture);
    // `quality` from 1 to 100; values outside are clamped.
    static std::vector<uint8_t> EncodeToJPG(const Texture& picture, int quality = 75);
    static std::vector<uint8_t> EncodeToTGA(const Texture& picture);
    // Half-float RGBA (RGB for an RGB24 picture), channel values 0 to 1.
    static std::vector<uint8_t> EncodeToEXR(const Texture& picture);
};

}  // namespace host
