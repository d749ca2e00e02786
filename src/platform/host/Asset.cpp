#include "platform/host/Asset.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace host {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
}  // namespace

AssetKind KindFromName(const std::string& fileName) {
    std::string name = Lower(fileName);
    auto ends = [&](const char* ext) {
        std::string e(ext);
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".prefab")) return AssetKind::Template;
    if (ends(".asset")) return AssetKind::Data;
    if (ends(".png") || ends(".jpg") || ends(".jpeg") || ends(".tga") || ends(".bmp")) return AssetKind::Texture;
    return AssetKind::Text;
}

const char* AssetKindName(AssetKind kind) {
    switch (kind) {
        case AssetKind::Any: return "Any";
        case AssetKind::Text: return "Text";
        case AssetKind::Data: return "Data";
        case AssetKind::Template: return "Template";
        case AssetKind::Texture: return "Texture";
    }
    return "Any";
}

std::string AssetStem(const std::string& entryPath) {
    size_t slash = entryPath.find_last_of('/');
    std::string file = slash == std::string::npos ? entryPath : entryPath.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::shared_ptr<Asset> MakeAsset(const std::string& entryPath, const std::string& bytes) {
    std::string name = AssetStem(entryPath);
    switch (KindFromName(entryPath)) {
        case AssetKind::Template:
        case AssetKind::Data: {
            auto doc = nlohmann::json::parse(bytes, nullptr, false);
            if (doc.is_discarded())
                throw std::runtime_error("Failed to read asset '" + entryPath + "': it is not valid JSON.");
            if (KindFromName(entryPath) == AssetKind::Template) {
                if (!doc.is_object())
                    throw std::runtime_error("Failed to read asset '" + entryPath + "': a template must be an object.");
                return std::make_shared<TemplateAsset>(name, entryPath, std::move(doc));
            }
            return std::make_shared<DataAsset>(name, entryPath, std::move(doc));
        }
        case AssetKind::Texture: {
            if (bytes.size() > static_cast<size_t>(1) << 30)
                throw std::runtime_error("Failed to read asset '" + entryPath + "': the image is too large.");
            int w = 0, h = 0, n = 0;
            const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
            if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n) || w <= 0 || h <= 0 ||
                static_cast<long long>(w) * h > (1LL << 26))
                throw std::runtime_error("Failed to read asset '" + entryPath + "': not a readable image.");
            stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &n, 4);
            if (!pixels)
                throw std::runtime_error("Failed to read asset '" + entryPath + "': " + stbi_failure_reason() + ".");
            std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4);
            stbi_image_free(pixels);
            return std::make_shared<Texture>(name, entryPath, w, h, std::move(rgba));
        }
        default: return std::make_shared<TextAsset>(name, entryPath, bytes);
    }
}

}  // namespace host
