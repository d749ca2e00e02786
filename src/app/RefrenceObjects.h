#pragma once
#include <memory>
#include <vector>

#include "app/BuildLanagueConfig.h"
#include "platform/host/Component.h"

namespace FrameWork {
class UIPanelBase;
}

namespace Lumara {

struct LanagueItem {
    SystemLanguage language = SystemLanguage::English;
    std::shared_ptr<BuildLanagueConfig> config;
};

// Component on the built-in login panel: its tip panel and the tip texts of
// each language. Template fields: "TipsPanel" (a reference to the tip
// panel's object) and "lanagues": [{"language": 10, "config": <text set, or
// the name of a built-in data asset holding one>}].
class RefrenceObjects : public host::Component {
public:
    // The UIPanelBase of the tip panel's object, or null.
    std::shared_ptr<FrameWork::UIPanelBase> TipsPanel() const;
    // The text set of the first item of that language, or null.
    std::shared_ptr<BuildLanagueConfig> GetLanagueConfig(SystemLanguage language) const;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

    std::vector<LanagueItem> lanagues;

private:
    // Kept as the object: its panel component may be built after this one.
    std::weak_ptr<host::SceneObject> m_tipsPanel;
};

}  // namespace Lumara
