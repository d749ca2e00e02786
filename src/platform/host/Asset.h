#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/host/HideFlags.h"
#include "platform/host/InstanceId.h"

namespace host {

// Asset kinds, chosen by file extension inside a bundle or the built-in
// folder through the registry of asset makers: the host itself knows
// ".prefab" templates, ".asset" data assets (JSON), ".png", ".jpg", ".jpeg",
// ".tga", ".bmp" textures, ".ttf", ".otf" fonts; platform folders add theirs (graphics: ".shader",
// ".mat", ".mesh"; animation: ".controller", ".overrideController",
// ".playable", ".skel"). Every other extension is a text asset.
enum class AssetKind {
    Any = 0,
    Text,
    Data,
    Template,
    Texture,
    Shader,
    Material,
    Mesh,
    AnimatorController,
    OverrideController,
    Timeline,
    SkeletonData,
    Font
};

AssetKind KindFromName(const std::string& fileName);
const char* AssetKindName(AssetKind kind);

class Asset {
public:
    Asset(std::string name, std::string path) : m_name(std::move(name)), m_path(std::move(path)) {}
    virtual ~Asset() = default;
    virtual AssetKind Kind() const = 0;
    // Name without folder and extension, as callers see it.
    const std::string& Name() const { return m_name; }
    // Entry path inside its bundle or folder.
    const std::string& Path() const { return m_path; }
    void SetName(std::string name) { m_name = std::move(name); }
    bool IsDestroyed() const { return m_destroyed; }
    // Kinds that keep counts or release what they own do it here; the first
    // call only.
    virtual void Destroy() { m_destroyed = true; }
    int GetInstanceID() const { return m_instanceId; }
    // Name of the bundle it came from, empty for built-in resources.
    std::string bundle;
    HideFlags hideFlags = HideFlags::None;

private:
    std::string m_name;
    std::string m_path;
    bool m_destroyed = false;
    int m_instanceId = NewInstanceId();
};

class TextAsset : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Text;
    TextAsset(std::string name, std::string path, std::string bytes)
        : Asset(std::move(name), std::move(path)), m_bytes(std::move(bytes)) {}
    AssetKind Kind() const override { return AssetKind::Text; }
    const std::string& Bytes() const { return m_bytes; }
    const std::string& Text() const { return m_bytes; }

private:
    std::string m_bytes;
};

class DataAsset : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Data;
    DataAsset(std::string name, std::string path, nlohmann::json data)
        : Asset(std::move(name), std::move(path)), m_data(std::move(data)) {}
    AssetKind Kind() const override { return AssetKind::Data; }
    const nlohmann::json& Data() const { return m_data; }

private:
    nlohmann::json m_data;
};

// An object tree description (see Host::Instantiate).
class TemplateAsset : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Template;
    TemplateAsset(std::string name, std::string path, nlohmann::json tree)
        : Asset(std::move(name), std::move(path)), m_tree(std::move(tree)) {}
    AssetKind Kind() const override { return AssetKind::Template; }
    const nlohmann::json& Tree() const { return m_tree; }

private:
    nlohmann::json m_tree;
};

enum class TextureFormat { RGB24 = 3, RGBA32 = 4 };
enum class FilterMode { Point = 0, Bilinear = 1 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1 };

// A picture: pixels the CPU reads and writes, row 0 at the bottom, uploaded
// by Apply. Bundles make RGBA32 ones from image files; code makes and
// changes them. Colours are floats from 0 to 1, kept as 8-bit channels.
// Bad sizes, indices and pixel counts throw std::invalid_argument or
// std::out_of_range and change nothing.
class Texture : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Texture;
    static constexpr int kMaxSide = 8192;
    static constexpr long long kMaxPixels = 1LL << 26;

    // RGBA32 bytes, bottom row first, without mipmaps.
    Texture(std::string name, std::string path, int width, int height, std::vector<uint8_t> rgba);
    Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true);
    ~Texture() override;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    AssetKind Kind() const override { return AssetKind::Texture; }
    void Destroy() override;
    // Pictures made and not yet destroyed, process-wide.
    static int LiveCount();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureFormat Format() const { return m_format; }
    int BytesPerPixel() const { return static_cast<int>(m_format); }
    bool HasMipmaps() const { return m_mipChain; }
    int MipmapCount() const;
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // The raw bytes, BytesPerPixel() per pixel, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }
    // An RGB24 picture reads alpha 1.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const glm::vec4& color);
    // `count` pixels of row y from column x on; checked once for the run.
    void SetPixelRow(int x, int y, const glm::vec4* colors, int count);
    // Row by row from the bottom.
    std::vector<glm::vec4> GetPixels() const;
    void SetPixels(const std::vector<glm::vec4>& colors);
    // Texel centres sit at (i + 0.5) / size; outside [0, 1] the wrap mode
    // decides.
    glm::vec4 GetPixelBilinear(float u, float v) const;

    // Uploads the pixels (and refreshes the mipmaps when asked); counted.
    void Apply(bool updateMipmaps = true);
    int ApplyCount() const { return m_applyCount; }

    // Replaces size and pixels with a decoded PNG or JPEG as RGBA32 without
    // mipmaps; false and nothing changed when the bytes do not decode or
    // the image is above the size limits.
    bool LoadImage(const std::string& bytes);

private:
    void CheckAlive(const char* operation) const;
    size_t IndexOf(int x, int y, const char* operation) const;

    int m_width;
    int m_height;
    TextureFormat m_format;
    bool m_mipChain;
    int m_applyCount = 0;
    std::vector<uint8_t> m_pixels;
};

// Decodes an image file (PNG, JPEG, TGA, BMP) into RGBA32 bytes, bottom row
// first, within the picture size limits. False with `reason` set otherwise.
bool DecodeImage(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                 std::string& reason);

// Loads another asset of the same bundle or folder by entry path, for kinds
// that name others (a material's textures); null when there is none.
using AssetLoader = std::function<std::shared_ptr<Asset>(const std::string& entryPath, AssetKind kind)>;
// Builds one kind from raw bytes; throws std::runtime_error with a clear text
// naming the entry when the bytes do not parse. `siblings` may be empty.
using AssetMaker = std::function<std::shared_ptr<Asset>(
    const std::string& entryPath, const std::string& bytes, const AssetLoader& siblings)>;

// Registers (or replaces) the maker of an extension such as ".mesh", matched
// without regard to case. Process-wide; safe to call again with the same maker.
void RegisterAssetMaker(const std::string& extension, AssetKind kind, AssetMaker maker);

// Builds the asset of the right kind from raw bytes; throws std::runtime_error
// with a clear text when the bytes do not parse as that kind.
std::shared_ptr<Asset> MakeAsset(const std::string& entryPath, const std::string& bytes,
                                 const AssetLoader& siblings = {});
// Name without folder and extension.
std::string AssetStem(const std::string& entryPath);

}  // namespace host
