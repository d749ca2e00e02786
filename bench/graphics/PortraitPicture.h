#pragma once
// The picture the scaling benchmarks shrink, and the resizer they compare
// with. Each benchmark is a program of its own, so the resizer's static
// implementation is compiled once in each.
#include <memory>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image_resize.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/host/Asset.h"

namespace benchsupport {

inline constexpr int kPortraitWidth = 1080, kPortraitHeight = 1920;

// An opaque RGBA32 picture of the portrait screen's size with detail in
// every channel, made once.
inline const std::shared_ptr<host::Texture>& PortraitPicture() {
    static const auto picture = [] {
        auto t = std::make_shared<host::Texture>(kPortraitWidth, kPortraitHeight, host::TextureFormat::RGBA32,
                                                 false);
        std::vector<glm::vec4> colors(static_cast<size_t>(kPortraitWidth) * kPortraitHeight);
        for (size_t i = 0; i < colors.size(); ++i)
            colors[i] = glm::vec4((i % 251) / 250.0f, (i % 241) / 240.0f, (i % 13) / 12.0f, 1.0f);
        t->SetPixels(colors);
        return t;
    }();
    return picture;
}

}  // namespace benchsupport
