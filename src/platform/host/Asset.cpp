/*
 * Turns the bytes of a bundle entry into an asset, choosing the maker by the file name's
 * extension. A process-wide registry maps lower-case extensions to a kind and a maker; it starts
 * with the JSON, image and font makers, and RegisterAssetMaker adds or replaces entries.
 * KindFromName and MakeAsset share one lookup, so the kind told from a name and the maker that is
 * run come from the same entry. A name without a registered extension is treated as text.
 */
#include "platform/host/Asset.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

#include "platform/host/FontAsset.h"

namespace host {

namespace {
std::string Lower(std::string s) {
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::shared_ptr<Asset> MakeJson(const std::string& entryPath, const std::string& bytes, bool isTemplate) {
    // With exceptions turned off, a parse failure comes back as a discarded value, so the error
    // thrown can name the entry.
    auto doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded())
        throw std::runtime_error("Failed to read asset '" + entryPath + "': it is not valid JSON.");
    if (isTemplate) {
        // Only templates need an object at the top; a data asset may hold any valid JSON, such as
        // an array.
        if (!doc.is_object())
            throw std::runtime_error("Failed to read asset '" + entryPath +
                                     "': a template must be an object.");
        return std::make_shared<TemplateAsset>(AssetStem(entryPath), entryPath, std::move(doc));
    }
    return std::make_shared<DataAsset>(AssetStem(entryPath), entryPath, std::move(doc));
}

std::shared_ptr<Asset> MakeTexture(const std::string& entryPath, const std::string& bytes) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string reason;
    if (!DecodeImage(bytes, w, h, rgba, reason))
        throw std::runtime_error("Failed to read asset '" + entryPath + "': " + reason + ".");
    return std::make_shared<Texture>(AssetStem(entryPath), entryPath, w, h, std::move(rgba));
}

struct MakerEntry {
    AssetKind kind;
    AssetMaker maker;
};

// Bundles may be read on loader threads while an installer runs, hence the lock.
struct MakerRegistry {
    // Lookups take it shared, so loader threads don't block each other; registering takes it
    // exclusively.
    std::shared_mutex mutex;
    std::map<std::string, MakerEntry> byExtension;

    // Fills the map without locking, since the registry is reachable only through Makers(), which
    // finishes constructing it first.
    MakerRegistry() {
        auto json = [](bool isTemplate) {
            return [isTemplate](const std::string& path, const std::string& bytes, const AssetLoader&) {
                return MakeJson(path, bytes, isTemplate);
            };
        };
        byExtension[".prefab"] = {AssetKind::Template, json(true)};
        byExtension[".asset"] = {AssetKind::Data, json(false)};
        for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"})
            byExtension[ext] = {AssetKind::Texture,
                                [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                                    return MakeTexture(path, bytes);
                                }};
        for (const char* ext : {".ttf", ".otf"})
            byExtension[ext] = {AssetKind::Font,
                                [](const std::string& path, const std::string& bytes, const AssetLoader&) {
                                    return FontAsset::Read(path, bytes);
                                }};
    }
};

MakerRegistry& Makers() {
    // Built on first use, which the language makes thread-safe, so registering works even during
    // static initialisation elsewhere.
    static MakerRegistry registry;
    return registry;
}

// The extension of the file name (".png"), lower case; empty without one.
std::string ExtensionOf(const std::string& entryPath) {
    // The folder part is cut off first, so a dot in a folder name doesn't count: "v1.2/readme" has
    // no extension.
    size_t slash = entryPath.find_last_of('/');
    std::string file = slash == std::string::npos ? entryPath : entryPath.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // The last dot decides and is kept: "Icon.min.PNG" gives ".png".
    return dot == std::string::npos ? std::string() : Lower(file.substr(dot));
}

// Returns null when no maker fits, else a pointer to the caller's own copy, which must outlive its
// use. Copying under the lock keeps the result valid if another thread replaces the entry
// afterwards.
const MakerEntry* FindMaker(const std::string& entryPath, MakerEntry& copy) {
    std::string ext = ExtensionOf(entryPath);
    if (ext.empty()) return nullptr;
    auto& registry = Makers();
    std::shared_lock lock(registry.mutex);
    auto it = registry.byExtension.find(ext);
    if (it == registry.byExtension.end()) return nullptr;
    copy = it->second;
    return &copy;
}
}  // namespace

void RegisterAssetMaker(const std::string& extension, AssetKind kind, AssetMaker maker) {
    auto& registry = Makers();
    std::unique_lock lock(registry.mutex);
    // The extension needs its leading dot, as lookups search for ".png" and not "png". An existing
    // entry is replaced, including a built-in one.
    registry.byExtension[Lower(extension)] = {kind, std::move(maker)};
}

AssetKind KindFromName(const std::string& fileName) {
    MakerEntry entry;
    const MakerEntry* found = FindMaker(fileName, entry);
    return found ? found->kind : AssetKind::Text;
}

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Any:
            return "Any";
        case AssetKind::Text:
            return "Text";
        case AssetKind::Data:
            return "Data";
        case AssetKind::Template:
            return "Template";
        case AssetKind::Texture:
            return "Texture";
        case AssetKind::Shader:
            return "Shader";
        case AssetKind::Material:
            return "Material";
        case AssetKind::Mesh:
            return "Mesh";
        case AssetKind::AnimatorController:
            return "AnimatorController";
        case AssetKind::OverrideController:
            return "OverrideController";
        case AssetKind::Timeline:
            return "Timeline";
        case AssetKind::SkeletonData:
            return "SkeletonData";
        case AssetKind::Font:
            return "Font";
    }
    return "Any";
}

std::string AssetStem(const std::string& entryPath) {
    size_t slash = entryPath.find_last_of('/');
    std::string file = slash == std::string::npos ? entryPath : entryPath.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // Only the last extension goes: "ui/Icon.min.png" gives "Icon.min". A name whose only dot
    // comes first, like ".png", is kept whole and not cut to nothing.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::shared_ptr<Asset> MakeAsset(const std::string& entryPath, const std::string& bytes,
                                 const AssetLoader& siblings) {
    MakerEntry entry;
    const MakerEntry* found = FindMaker(entryPath, entry);
    if (!found) return std::make_shared<TextAsset>(AssetStem(entryPath), entryPath, bytes);
    // Runs after FindMaker has released the registry lock, so a maker may itself look up or
    // register makers without deadlocking.
    auto asset = found->maker(entryPath, bytes, siblings);
    // A maker that returns null becomes an error naming the entry, so callers never receive a null
    // asset.
    if (!asset) throw std::runtime_error("Failed to read asset '" + entryPath + "': it made nothing.");
    return asset;
}

}  // namespace host
