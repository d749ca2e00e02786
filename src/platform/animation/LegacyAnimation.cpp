/*
 * Holds a list of clips, looks them up by name with the first match winning, and reads and writes
 * them as JSON.
 */
#include "platform/animation/LegacyAnimation.h"

namespace host {

ClipPtr LegacyAnimation::GetClip(const std::string& name) const {
    for (auto& c : m_clips)
        if (c->Name() == name) return c;
    return nullptr;
}

void LegacyAnimation::ReadFields(const nlohmann::json& fields, FieldContext&) {
    // Name() is asked for only when the component sits on an object.
    m_clips = ReadClips(fields, Object() ? Name() : std::string("Animation"));
}

nlohmann::json LegacyAnimation::WriteFields() const {
    auto clips = nlohmann::json::array();
    for (auto& c : m_clips) clips.push_back(c->ToJson());
    return {{"clips", clips}};
}

}  // namespace host
