// Feeds arbitrary bytes to the ".mat" reader, with the compiled-in shader
// and one texture ("tex/a.png") to name; a bad one may only fail with
// std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/graphics/Material.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto texture =
        std::make_shared<host::Texture>("a", "tex/a.png", 1, 1, std::vector<uint8_t>{255, 255, 255, 255});
    host::AssetLoader siblings = [](const std::string& path,
                                    host::AssetKind kind) -> std::shared_ptr<host::Asset> {
        return path == "tex/a.png" && kind == host::AssetKind::Texture ? texture : nullptr;
    };
    try {
        auto material = host::Material::Read(
            "fuzz/fuzz.mat", std::string(reinterpret_cast<const char*>(data), size), siblings);
        (void)material->RenderQueue();
        (void)material->Color();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
