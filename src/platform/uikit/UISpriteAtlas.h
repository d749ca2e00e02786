#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/host/Asset.h"

namespace host {
class Material;
}

namespace uikit {

// One sprite of an atlas, in atlas pixels with y counted from the top.
struct UISpriteData {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int borderLeft = 0;
    int borderRight = 0;
    int borderTop = 0;
    int borderBottom = 0;
    int paddingLeft = 0;
    int paddingRight = 0;
    int paddingTop = 0;
    int paddingBottom = 0;
};

// A texture cut into named sprites, read from a data asset (".asset", JSON):
//   {"texture": "ui/a.png", "material": "ui/a.mat", "pixelSize": 1,
//    "sprites": [{"name": "btn", "x": 32, "y": 64, "width": 16, "height": 8,
//                 "borderLeft": 0, ..., "paddingLeft": 0, ...}]}
// with the texture and material naming entries of the same bundle.
class UISpriteAtlas {
public:
    static constexpr size_t kMaxSprites = 65536;
    static constexpr size_t kMaxNameLength = 256;

    UISpriteAtlas(std::string name, std::shared_ptr<host::Texture> texture,
                  std::shared_ptr<host::Material> material = nullptr);

    // Reads an atlas description; `siblings` loads its texture and material.
    // Throws std::runtime_error naming the entry (and the sprite) when the
    // description is malformed or a sprite lies outside the texture.
    static std::shared_ptr<UISpriteAtlas> Read(const std::string& entryPath, const nlohmann::json& data,
                                               const host::AssetLoader& siblings);
    static std::shared_ptr<UISpriteAtlas> Read(const std::string& entryPath, const std::string& bytes,
                                               const host::AssetLoader& siblings);
    // The atlas of a loaded data asset, read once and shared while used.
    static std::shared_ptr<UISpriteAtlas> FromDataAsset(const host::DataAsset& asset,
                                                        const host::AssetLoader& siblings);

    const std::string& Name() const { return m_name; }
    // The entry it was read from (empty when made in code).
    const std::string& SourcePath() const { return m_sourcePath; }
    const std::shared_ptr<host::Texture>& Texture() const { return m_texture; }
    const std::shared_ptr<host::Material>& SpriteMaterial() const { return m_material; }
    void SetSpriteMaterial(std::shared_ptr<host::Material> material) { m_material = std::move(material); }
    float pixelSize = 1;

    const std::vector<UISpriteData>& Sprites() const { return m_sprites; }
    // Null for an unknown name.
    const UISpriteData* GetSprite(const std::string& name) const;
    // Throws std::invalid_argument (and changes nothing) for a rectangle
    // outside the texture, a negative size or border, or an empty name.
    void AddSprite(const UISpriteData& sprite);
    std::vector<std::string> GetListOfSprites() const;
    // The texture's size (1 x 1 without a texture).
    glm::ivec2 TextureSize() const;

private:
    void Check(const UISpriteData& sprite) const;

    std::string m_name;
    std::string m_sourcePath;
    std::shared_ptr<host::Texture> m_texture;
    std::shared_ptr<host::Material> m_material;
    std::vector<UISpriteData> m_sprites;
    std::map<std::string, size_t> m_index;
};

}  // namespace uikit
