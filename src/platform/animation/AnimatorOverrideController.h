#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/AnimatorController.h"

namespace host {

// A controller's states with some clips swapped by original clip name.
// ".overrideController" asset (JSON): {"base": entry path of the base
// controller, "clips": [clip definitions], "overrides": {"<original>": "<clip>"}}.
class AnimatorOverrideController : public Asset {
public:
    static constexpr AssetKind StaticKind = AssetKind::OverrideController;
    explicit AnimatorOverrideController(std::shared_ptr<AnimatorController> base, std::string name = {},
                                        std::string path = {});
    AssetKind Kind() const override { return StaticKind; }

    // `siblings` loads the base by its entry path; throws std::runtime_error
    // naming the entry when the base is missing or an override names an
    // unknown clip.
    static std::shared_ptr<AnimatorOverrideController> Read(const std::string& path, const std::string& bytes,
                                                            const AssetLoader& siblings);

    const std::shared_ptr<AnimatorController>& Base() const { return m_base; }
    void SetBase(std::shared_ptr<AnimatorController> base) { m_base = std::move(base); }
    // The clip that plays in place of the base's clip `original`: the
    // override when there is one, the base's own clip otherwise, null when
    // the base has no such clip.
    ClipPtr Get(const std::string& original) const;
    // Maps `original` to `clip`; null, or the original clip itself, removes
    // the override. False (and nothing changes) when the base has no clip
    // of that name.
    bool Set(const std::string& original, ClipPtr clip);
    // The base's clips with the overrides applied, in the base's order.
    std::vector<ClipPtr> Clips() const;
    // Bumped on every change, so animators know to refresh what they show.
    int Version() const { return m_version; }

private:
    std::shared_ptr<AnimatorController> m_base;
    std::map<std::string, ClipPtr> m_overrides;
    int m_version = 0;
};

}  // namespace host
