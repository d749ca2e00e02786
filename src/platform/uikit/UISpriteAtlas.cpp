/*
 * Builds sprite atlases from JSON descriptions and finds their sprites by name. FromDataAsset
 * looks in a cache first and otherwise calls Read, which resolves the texture, then checks and
 * stores the sprites one by one. Sprites live in a vector in their given order, and a map leads
 * from a name to its position there; the two must grow together. Check guards both ways in, Read
 * and AddSprite, so a stored sprite has a unique name and had a rectangle inside the texture when
 * it was added.
 */
#include "platform/uikit/UISpriteAtlas.h"

#include <stdexcept>
#include <utility>
#include <unordered_map>

#include "platform/graphics/Material.h"
#include "platform/host/JsonFields.h"

namespace uikit {

namespace {

// Gives load errors one shape and type. Being noreturn, it lets callers go on without a return
// after a failed test.
[[noreturn]] void Fail(const std::string& entry, const std::string& reason) {
    throw std::runtime_error("Failed to load atlas '" + entry + "': " + reason + ".");
}

// The index counts from 0 and the name is added once known, as in "sprite 3 ('btn')", so an entry
// without a name can still be found.
std::string SpriteLabel(size_t index, const std::string& name) {
    return "sprite " + std::to_string(index) + (name.empty() ? std::string() : " ('" + name + "')");
}

// Pairs each JSON key with its struct member, so the reading loop handles them all alike. A new
// integer field of UISpriteData must be added here to be read.
constexpr std::pair<const char*, int UISpriteData::*> kIntFields[] = {
    {"x", &UISpriteData::x},
    {"y", &UISpriteData::y},
    {"width", &UISpriteData::width},
    {"height", &UISpriteData::height},
    {"borderLeft", &UISpriteData::borderLeft},
    {"borderRight", &UISpriteData::borderRight},
    {"borderTop", &UISpriteData::borderTop},
    {"borderBottom", &UISpriteData::borderBottom},
    {"paddingLeft", &UISpriteData::paddingLeft},
    {"paddingRight", &UISpriteData::paddingRight},
    {"paddingTop", &UISpriteData::paddingTop},
    {"paddingBottom", &UISpriteData::paddingBottom},
};

// Passes 0 as the fallback, which matches the defaults in UISpriteData.
int ReadInt(const nlohmann::json& sprite, const char* key) {
    return host::IntegerField<int>(sprite, key, 0);
}

}  // namespace

UISpriteAtlas::UISpriteAtlas(std::string name, std::shared_ptr<host::Texture> texture,
                             std::shared_ptr<host::Material> material)
    : m_name(std::move(name)), m_texture(std::move(texture)), m_material(std::move(material)) {}

glm::ivec2 UISpriteAtlas::TextureSize() const {
    return m_texture ? glm::ivec2(m_texture->Width(), m_texture->Height()) : glm::ivec2(1, 1);
}

// The pointer leads into the sprite vector, so adding a sprite may invalidate it. Look it up again
// rather than keep it.
const UISpriteData* UISpriteAtlas::GetSprite(const std::string& name) const {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : &m_sprites[it->second];
}

std::vector<std::string> UISpriteAtlas::GetListOfSprites() const {
    std::vector<std::string> names;
    names.reserve(m_sprites.size());
    for (const auto& s : m_sprites) names.push_back(s.name);
    return names;
}

// Throws bare reasons that the callers wrap with the atlas and sprite they concern. It changes
// nothing, so it must run before the sprite enters the index or the vector.
void UISpriteAtlas::Check(const UISpriteData& s) const {
    if (s.name.empty()) throw std::invalid_argument("a sprite needs a name");
    if (s.name.size() > kMaxNameLength || s.name.find('\0') != std::string::npos)
        throw std::invalid_argument("the name is longer than " + std::to_string(kMaxNameLength) +
                                    " characters or holds NUL");
    // A second sprite of the same name could not be reached, as the index holds one position per
    // name.
    if (m_index.count(s.name)) throw std::invalid_argument("the name is there twice");
    if (m_sprites.size() >= kMaxSprites)
        throw std::invalid_argument("more than " + std::to_string(kMaxSprites) + " sprites");
    // Tested before the sums below, which rely on sizes that are not negative. A size of 0 is
    // accepted.
    if (s.width < 0 || s.height < 0) throw std::invalid_argument("a negative size");
    for (int v : {s.borderLeft, s.borderRight, s.borderTop, s.borderBottom, s.paddingLeft, s.paddingRight,
                  s.paddingTop, s.paddingBottom})
        if (v < 0) throw std::invalid_argument("a negative border or padding");
    // The far edge may touch the texture's edge but not pass it: in a texture 128 wide, x 120 with
    // width 8 fits, while width 16 reaches 136 and is refused.
    const glm::ivec2 size = TextureSize();
    // 64-bit sums: x + width of two large ints must not wrap.
    if (s.x < 0 || s.y < 0 || static_cast<long long>(s.x) + s.width > size.x ||
        static_cast<long long>(s.y) + s.height > size.y)
        throw std::invalid_argument("the rectangle (" + std::to_string(s.x) + ", " + std::to_string(s.y) +
                                    ", " + std::to_string(s.width) + ", " + std::to_string(s.height) +
                                    ") lies outside the " + std::to_string(size.x) + " x " +
                                    std::to_string(size.y) + " texture");
    // Opposite borders may meet but not overlap: 10 and 8 on a width of 16 make 18 and are
    // refused. Padding lies outside the rectangle and has no such limit.
    if (static_cast<long long>(s.borderLeft) + s.borderRight > s.width ||
        static_cast<long long>(s.borderTop) + s.borderBottom > s.height)
        throw std::invalid_argument("the borders are wider than the sprite");
}

void UISpriteAtlas::AddSprite(const UISpriteData& sprite) {
    try {
        Check(sprite);
    } catch (const std::invalid_argument& e) {
        throw std::invalid_argument("Failed to add sprite '" + sprite.name + "' to atlas '" + m_name +
                                    "': " + e.what() + ".");
    }
    // The size before the push is the position the new sprite will take, so this line must come
    // before the push.
    m_index.emplace(sprite.name, m_sprites.size());
    m_sprites.push_back(sprite);
}

std::shared_ptr<UISpriteAtlas> UISpriteAtlas::Read(const std::string& entryPath, const nlohmann::json& data,
                                                   const host::AssetLoader& siblings) {
    if (!data.is_object()) Fail(entryPath, "the description is no JSON object");
    // An entry the description names beside it; null when the key is absent.
    auto sibling = [&](const char* key, host::AssetKind kind,
                       const char* what) -> std::shared_ptr<host::Asset> {
        // An absent or null key is allowed and gives null, but a key that names something
        // unloadable fails the whole read.
        auto it = data.find(key);
        if (it == data.end() || it->is_null()) return nullptr;
        if (!it->is_string()) Fail(entryPath, "\"" + std::string(key) + "\" is no entry path");
        auto asset = siblings ? siblings(it->get<std::string>(), kind) : nullptr;
        // The kind is compared here because the callers use static_pointer_cast, which checks
        // nothing itself.
        if (!asset || asset->Kind() != kind)
            Fail(entryPath, std::string("no ") + what + " '" + it->get<std::string>() + "'");
        return asset;
    };
    auto material =
        std::static_pointer_cast<host::Material>(sibling("material", host::AssetKind::Material, "material"));
    auto texture =
        std::static_pointer_cast<host::Texture>(sibling("texture", host::AssetKind::Texture, "texture"));
    // A texture named by the description wins over the material's "_MainTex". At least one must
    // exist, since the sprite rectangles are checked against its size.
    if (!texture && material) texture = material->GetTexture("_MainTex");
    if (!texture) Fail(entryPath, "it names no texture");
    auto atlas = std::make_shared<UISpriteAtlas>(host::AssetStem(entryPath), texture, material);
    atlas->m_sourcePath = entryPath;
    try {
        atlas->pixelSize = host::FloatField(data, "pixelSize", 1.0f);
    } catch (const std::invalid_argument& e) {
        Fail(entryPath, e.what());
    }
    // Written as a negated test so that NaN is refused along with zero and negative values.
    if (!(atlas->pixelSize > 0)) Fail(entryPath, "\"pixelSize\" is not above 0");
    auto sprites = data.find("sprites");
    if (sprites == data.end() || !sprites->is_array()) Fail(entryPath, "\"sprites\" is no array");
    // Refuses an oversized list before any entry is read; Check holds the same limit for sprites
    // added later.
    if (sprites->size() > kMaxSprites)
        Fail(entryPath, "more than " + std::to_string(kMaxSprites) + " sprites");
    size_t index = 0;
    for (const auto& entry : *sprites) {
        // Declared outside the try block so that the handler can still name the sprite that
        // failed.
        std::string name;
        try {
            if (!entry.is_object()) throw std::invalid_argument("it is no JSON object");
            auto n = entry.find("name");
            if (n == entry.end() || !n->is_string()) throw std::invalid_argument("it has no name");
            name = n->get<std::string>();
            UISpriteData s;
            s.name = name;
            for (const auto& [key, member] : kIntFields) s.*member = ReadInt(entry, key);
            // Uses Check and not AddSprite, whose errors already carry a sentence of their own and
            // would be wrapped twice.
            atlas->Check(s);
            // Must precede the push for the right position, and also because the move there gives
            // the name away.
            atlas->m_index.emplace(s.name, atlas->m_sprites.size());
            atlas->m_sprites.push_back(std::move(s));
        } catch (const std::invalid_argument& e) {
            Fail(entryPath, SpriteLabel(index, name) + ": " + e.what());
        }
        ++index;
    }
    return atlas;
}

std::shared_ptr<UISpriteAtlas> UISpriteAtlas::Read(const std::string& entryPath, const std::string& bytes,
                                                   const host::AssetLoader& siblings) {
    // With exceptions turned off, the parser returns a discarded value for malformed input, which
    // is then reported in the same form as the other load errors.
    nlohmann::json data = nlohmann::json::parse(bytes, nullptr, false);
    if (data.is_discarded()) Fail(entryPath, "the bytes are no JSON");
    return Read(entryPath, data, siblings);
}

// The cache holds weak pointers under the asset's instance ID, so sprites share an atlas but the
// cache does not keep it alive. On a hit `siblings` is not used. When the last owner lets go, the
// next call reads the atlas anew.
std::shared_ptr<UISpriteAtlas> UISpriteAtlas::FromDataAsset(const host::DataAsset& asset,
                                                            const host::AssetLoader& siblings) {
    static std::unordered_map<int, std::weak_ptr<UISpriteAtlas>> cache;
    if (auto it = cache.find(asset.GetInstanceID()); it != cache.end())
        if (auto atlas = it->second.lock()) return atlas;
    auto atlas = Read(asset.Path(), asset.Data(), siblings);
    // Dropping expired entries at each miss keeps the cache from growing with atlases no longer in
    // use. It follows the read, so a read that throws leaves the cache as it was.
    std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
    cache[asset.GetInstanceID()] = atlas;
    return atlas;
}

}  // namespace uikit
