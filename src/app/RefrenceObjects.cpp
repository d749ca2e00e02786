/*
 * Reads a component's template fields into a weak reference to the tip panel's object and a list
 * of text sets by language. The lookups answer from these two and give null until ReadFields has
 * filled them. ReadFields appends to the list, and the items read before a bad entry stay in it
 * when it throws.
 */
#include "app/RefrenceObjects.h"

#include <stdexcept>

#include "platform/host/Asset.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"
#include "platform/host/Resources.h"
#include "ui/UIPanelBase.h"

namespace Lumara {

// Looks the component up at each call, since the object may have been destroyed since the last
// one.
std::shared_ptr<FrameWork::UIPanelBase> RefrenceObjects::TipsPanel() const {
    auto object = m_tipsPanel.lock();
    if (!object || object->IsDestroyed()) return nullptr;
    return object->GetComponent<FrameWork::UIPanelBase>();
}

// The first match ends the search, so of two entries for one language the second is not reached,
// even if the first has a null text set.
std::shared_ptr<BuildLanagueConfig> RefrenceObjects::GetLanagueConfig(SystemLanguage language) const {
    for (const auto& item : lanagues)
        if (item.language == language) return item.config;
    return nullptr;
}

void RefrenceObjects::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    if (fields.contains("TipsPanel")) m_tipsPanel = context.ResolveObject(fields["TipsPanel"]);
    if (!fields.contains("lanagues")) return;
    const auto& list = fields["lanagues"];
    if (!list.is_array()) throw std::invalid_argument("Failed to read 'lanagues': it must be an array.");
    for (const auto& entry : list) {
        LanagueItem item;
        if (!entry.is_object())
            throw std::invalid_argument("Failed to read 'lanagues': every entry must be an object.");
        item.language = host::IntegerField(entry, "language", SystemLanguage::English);
        if (entry.contains("config")) {
            const auto& config = entry["config"];
            if (config.is_string()) {
                auto asset = host::Host::Current().BuiltIn().Load<host::DataAsset>(config.get<std::string>());
                if (!asset)
                    throw std::invalid_argument("Failed to read 'lanagues': no built-in data asset '" +
                                                config.get<std::string>() + "'.");
                item.config = BuildLanagueConfig::FromJson(asset->Data());
            } else {
                item.config = BuildLanagueConfig::FromJson(config);
            }
        }
        // An entry without "config" gets here too and is stored with a null text set.
        lanagues.push_back(std::move(item));
    }
}

}  // namespace Lumara
