#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Asset.h"

namespace host {

struct SkeletalAnimationInfo {
    std::string name;
    float duration = 0;
};

// A ".skel" asset (JSON): {"animations": [{"name", "duration"}]}.
class SkeletonData : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::SkeletonData;
    SkeletonData(std::string name, std::string path, std::vector<SkeletalAnimationInfo> animations = {})
        : Asset(std::move(name), std::move(path)), m_animations(std::move(animations)) {}
    AssetKind Kind() const override { return StaticKind; }

    // Throws std::runtime_error naming the entry for an empty or repeated
    // name, a negative duration or too many animations.
    static std::shared_ptr<SkeletonData> Read(const std::string& path, const std::string& bytes);

    const std::vector<SkeletalAnimationInfo>& Animations() const { return m_animations; }
    const SkeletalAnimationInfo* FindAnimation(const std::string& name) const;

private:
    std::vector<SkeletalAnimationInfo> m_animations;
};

}  // namespace host
