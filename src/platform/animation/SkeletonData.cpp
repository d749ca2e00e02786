/*
 * Reads a skeleton's list of animation names and durations from JSON and finds entries by name.
 * Read checks each entry before adding it, so one bad entry fails the whole asset.
 */
#include "platform/animation/SkeletonData.h"

#include "platform/graphics/JsonRead.h"

namespace host {

std::shared_ptr<SkeletonData> SkeletonData::Read(const std::string& path, const std::string& bytes) {
    auto document = jsonread::Parse(bytes, path);
    std::vector<SkeletalAnimationInfo> animations;
    if (auto it = document.find("animations"); it != document.end()) {
        if (!it->is_array() || it->size() > 4096)
            jsonread::Fail(path, "'animations' must be an array of at most 4096 entries");
        for (auto& a : *it) {
            if (!a.is_object()) jsonread::Fail(path, "an animation must be an object");
            SkeletalAnimationInfo info;
            info.name = jsonread::String(a.value("name", nlohmann::json("")), path, "name");
            if (info.name.empty()) jsonread::Fail(path, "an animation has no name");
            // A missing duration becomes 0, which is allowed; only negative values are refused.
            info.duration = jsonread::Float(a.value("duration", nlohmann::json(0)), path, "duration");
            if (info.duration < 0)
                jsonread::Fail(path, "the animation '" + info.name + "' has a negative duration");
            // Compares with the entries accepted so far. The limit of 4096 keeps this to about 8.4
            // million comparisons at worst.
            for (auto& other : animations)
                if (other.name == info.name)
                    jsonread::Fail(path, "the animation '" + info.name + "' repeats");
            animations.push_back(std::move(info));
        }
    }
    return std::make_shared<SkeletonData>(AssetStem(path), path, std::move(animations));
}

const SkeletalAnimationInfo* SkeletonData::FindAnimation(const std::string& name) const {
    // The result points into this asset's own list, so it must not outlive the asset.
    for (auto& a : m_animations)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace host
