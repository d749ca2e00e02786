// Feeds arbitrary bytes to the picture decoder (LoadImage) and to the bundle
// reader of image entries; a bad one may only answer false or fail with
// std::runtime_error, and a refused LoadImage must keep the picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/graphics/ImageEncoder.h"
#include "platform/host/Asset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    host::Texture picture(2, 3, host::TextureFormat::RGB24);
    if (picture.LoadImage(bytes)) {
        // What decoded must encode again.
        if (host::ImageEncoder::EncodeToPNG(picture).empty()) std::abort();
    } else if (picture.Width() != 2 || picture.Height() != 3 || picture.Pixels().size() != 18) {
        std::abort();
    }
    try {
        auto asset = host::MakeAsset("fuzz/picture.png", bytes);
        auto texture = std::static_pointer_cast<host::Texture>(asset);
        if (texture->Pixels().size() != static_cast<size_t>(texture->Width()) * texture->Height() * 4)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
