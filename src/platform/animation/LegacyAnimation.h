#pragma once
#include <string>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/host/Component.h"

namespace host {

// The older animation component, kept only so its clips can be looked up.
// Template fields: "clips" (clip definitions).
class LegacyAnimation : public Component {
public:
    const std::vector<ClipPtr>& Clips() const { return m_clips; }
    void AddClip(ClipPtr clip) { m_clips.push_back(std::move(clip)); }
    // Null when none has the name.
    ClipPtr GetClip(const std::string& name) const;
    int GetClipCount() const { return static_cast<int>(m_clips.size()); }

    void ReadFields(const nlohmann::json& fields, FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::vector<ClipPtr> m_clips;
};

}  // namespace host
