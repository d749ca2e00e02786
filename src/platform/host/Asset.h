#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/host/HideFlags.h"
#include "platform/host/InstanceId.h"

namespace host {

// Asset kinds, chosen by file extension inside a bundle or the built-in
// folder through the registry of asset makers: the host itself knows
// ".prefab" templates, ".asset" data assets (JSON), ".png", ".jpg", ".jpeg",
// ".tga", ".bmp" textures; platform folders add theirs (graphics: ".shader",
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
    SkeletonData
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

class Texture : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::Texture;
    Texture(std::string name, std::string path, int width, int height, std::vector<uint8_t> rgba)
        : Asset(std::move(name), std::move(path)),
          m_width(width),
          m_height(height),
          m_rgba(std::move(rgba)) {}
    AssetKind Kind() const override { return AssetKind::Texture; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<uint8_t>& Pixels() const { return m_rgba; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_rgba;
};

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
