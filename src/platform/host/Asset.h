#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace host {

// Asset kinds, chosen by file extension inside a bundle or the built-in
// folder: ".prefab" templates, ".asset" data assets (JSON), ".png", ".jpg",
// ".jpeg", ".tga", ".bmp" textures, everything else text assets.
enum class AssetKind { Any = 0, Text, Data, Template, Texture };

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
    bool IsDestroyed() const { return m_destroyed; }
    void Destroy() { m_destroyed = true; }
    // Name of the bundle it came from, empty for built-in resources.
    std::string bundle;

private:
    std::string m_name;
    std::string m_path;
    bool m_destroyed = false;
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

class Texture : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Texture;
    Texture(std::string name, std::string path, int width, int height, std::vector<uint8_t> rgba)
        : Asset(std::move(name), std::move(path)), m_width(width), m_height(height), m_rgba(std::move(rgba)) {}
    AssetKind Kind() const override { return AssetKind::Texture; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint8_t>& Pixels() const { return m_rgba; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_rgba;
};

// Builds the asset of the right kind from raw bytes; throws std::runtime_error
// with a clear text when the bytes do not parse as that kind.
std::shared_ptr<Asset> MakeAsset(const std::string& entryPath, const std::string& bytes);
// Name without folder and extension.
std::string AssetStem(const std::string& entryPath);

}  // namespace host
