// Downloaded atlas descriptions: the reader either answers an atlas whose
// every sprite lies inside its texture, with unique names, or throws
// std::runtime_error. The texture it names is 64 x 32 ("t.png"); a sprite
// that the reader accepts is then drawn by a sprite widget.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/Asset.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UISpriteAtlas.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto texture = std::make_shared<host::Texture>(64, 32);
    host::AssetLoader siblings = [](const std::string& path,
                                    host::AssetKind kind) -> std::shared_ptr<host::Asset> {
        if (path == "t.png" && kind == host::AssetKind::Texture) return texture;
        return nullptr;
    };
    std::shared_ptr<uikit::UISpriteAtlas> atlas;
    try {
        atlas = uikit::UISpriteAtlas::Read("fuzz/atlas.asset",
                                           std::string(reinterpret_cast<const char*>(data), size), siblings);
    } catch (const std::runtime_error&) {
        return 0;
    }
    Check(atlas->Texture() == texture);
    std::set<std::string> names;
    for (const auto& s : atlas->Sprites()) {
        Check(!s.name.empty() && names.insert(s.name).second);
        Check(s.x >= 0 && s.y >= 0 && s.width >= 0 && s.height >= 0);
        Check(s.x + s.width <= 64 && s.y + s.height <= 32);
        Check(atlas->GetSprite(s.name) != nullptr);
    }
    if (atlas->Sprites().empty()) return 0;
    auto sprite = std::make_shared<uikit::UISprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName(atlas->Sprites().front().name);
    std::vector<glm::vec3> verts;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> cols;
    sprite->OnFill(verts, uvs, cols);
    Check(verts.size() == 4 && uvs.size() == 4 && cols.size() == 4);
    for (const auto& uv : uvs) Check(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
    return 0;
}
