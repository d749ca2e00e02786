/*
 * Swaps clips of a base controller by original clip name. Read resolves the base first, then the
 * asset's own clips, and then applies each override through Set, which accepts a name only if the
 * base has it. Get and Clips answer from the override map and fall back to the base.
 */
#include "platform/animation/AnimatorOverrideController.h"

#include "platform/graphics/JsonRead.h"

namespace host {

AnimatorOverrideController::AnimatorOverrideController(std::shared_ptr<AnimatorController> base,
                                                       std::string name, std::string path)
    : Asset(std::move(name), std::move(path)), m_base(std::move(base)) {}

std::shared_ptr<AnimatorOverrideController> AnimatorOverrideController::Read(const std::string& path,
                                                                             const std::string& bytes,
                                                                             const AssetLoader& siblings) {
    auto document = jsonread::Parse(bytes, path);
    auto basePath = jsonread::String(document.value("base", nlohmann::json("")), path, "base");
    if (basePath.empty()) jsonread::Fail(path, "it names no 'base' controller");
    std::shared_ptr<AnimatorController> base;
    // Without a loader, or when the path leads to an asset of another type, the base stays null
    // and ends in the same failure as a missing one.
    if (siblings)
        base =
            std::dynamic_pointer_cast<AnimatorController>(siblings(basePath, AssetKind::AnimatorController));
    if (!base) jsonread::Fail(path, "its base controller '" + basePath + "' is missing");
    auto clips = ReadClips(document, path);
    auto controller = std::make_shared<AnimatorOverrideController>(base, AssetStem(path), path);
    auto overrides = document.find("overrides");
    if (overrides == document.end()) return controller;
    if (!overrides->is_object()) jsonread::Fail(path, "'overrides' must be an object");
    for (auto& [original, replacement] : overrides->items()) {
        auto name = jsonread::String(replacement, path, "overrides");
        ClipPtr clip;
        // The asset's own clips come before the base's, so a clip defined here hides a base clip
        // of the same name.
        for (auto& c : clips)
            if (c->Name() == name) clip = c;
        if (!clip) clip = base->FindClip(name);
        if (!clip)
            jsonread::Fail(path, "the override of '" + original + "' names the unknown clip '" + name + "'");
        if (!controller->Set(original, clip))
            jsonread::Fail(path, "the base controller has no clip '" + original + "' to override");
    }
    return controller;
}

ClipPtr AnimatorOverrideController::Get(const std::string& original) const {
    auto it = m_overrides.find(original);
    if (it != m_overrides.end()) return it->second;
    return m_base ? m_base->FindClip(original) : nullptr;
}

// Keeps no entry that maps a clip to itself. If the base has "Run", setting "Run" to a new clip
// stores an entry, and setting it to null or to the base's "Run" erases that entry.
bool AnimatorOverrideController::Set(const std::string& original, ClipPtr clip) {
    auto own = m_base ? m_base->FindClip(original) : nullptr;
    if (!own) return false;
    if (!clip || clip == own)
        m_overrides.erase(original);
    else
        m_overrides[original] = std::move(clip);
    // A rejected name returns earlier, so the version moves only for accepted calls.
    ++m_version;
    return true;
}

std::vector<ClipPtr> AnimatorOverrideController::Clips() const {
    std::vector<ClipPtr> out;
    if (!m_base) return out;
    for (auto& c : m_base->Clips()) out.push_back(Get(c->Name()));
    return out;
}

}  // namespace host
