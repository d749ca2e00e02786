#pragma once
#include <memory>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"

namespace uikit {
class UIPanel;
}

namespace Lumara {

// Enlarges a picture from its place in a list to a panel in the centre, or
// shrinks it back. Template fields: "enlargeDuration", "shrinkDuration".
class CustomFadeScaleAndPosToCenter : public host::Component {
public:
    float enlargeDuration = 0.3f;
    float shrinkDuration = 0.3f;

    // Answers the end time of the animation, in seconds since start-up.
    float StartFade(const std::shared_ptr<uikit::UIPanel>& refPanel, const host::ObjectPtr& refGo,
                    const host::ObjectPtr& go, bool enlarge, luab::Ref luaCallback, luab::Ref luaCaller);

    uikit::UIPanel* Panel() const { return m_panel.lock().get(); }

    void OnDestroy() override;
    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    nlohmann::json WriteFields() const override;

private:
    std::weak_ptr<uikit::UIPanel> m_panel;
    luab::Ref m_luaCallback;
    luab::Ref m_luaCaller;
};

}  // namespace Lumara
