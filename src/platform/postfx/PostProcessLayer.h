#pragma once
#include "platform/host/Component.h"
#include "platform/postfx/BloomSettings.h"

namespace postfx {

// The post-processing stack's component on a camera object. Nothing is drawn
// headless; its switch is the component's enabled flag, and each change of
// it is recorded on the host as ("postfx", "enabled" or "disabled"). Each
// bloom record written is recorded as ("postfx", "bloom", its intensity).
class PostProcessLayer : public host::Component {
public:
    void OnEnable() override;
    void OnDisable() override;

    const BloomSettings& Bloom() const { return m_bloom; }
    void SetBloom(const BloomSettings& bloom);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    BloomSettings m_bloom;
};

}  // namespace postfx
