/*
 * Holds the bloom settings of a component, turns them to and from JSON, and records switches and
 * bloom changes when a host is current. ReadFields writes m_bloom directly, so only SetBloom
 * leaves a bloom record.
 */
#include "platform/postfx/PostProcessLayer.h"

#include <string>

#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"

namespace postfx {

void PostProcessLayer::OnEnable() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("postfx", "enabled");
}

void PostProcessLayer::OnDisable() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("postfx", "disabled");
}

void PostProcessLayer::SetBloom(const BloomSettings& bloom) {
    m_bloom = bloom;
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("postfx", "bloom", std::to_string(bloom.intensity));
}

void PostProcessLayer::ReadFields(const nlohmann::json& fields, host::FieldContext&) {
    if (!fields.contains("bloom")) return;
    const auto& b = fields["bloom"];
    if (!b.is_object()) host::ThrowFieldError("bloom", b, "an object");
    m_bloom.present = true;
    // A missing "enabled" keeps the value already held.
    m_bloom.enabled = b.value("enabled", m_bloom.enabled);
    m_bloom.intensity = host::FloatField(b, "intensity", m_bloom.intensity);
}

nlohmann::json PostProcessLayer::WriteFields() const {
    nlohmann::json out = nlohmann::json::object();
    // Without bloom the object stays empty, and ReadFields then leaves `present` as it was.
    if (m_bloom.present) out["bloom"] = {{"enabled", m_bloom.enabled}, {"intensity", m_bloom.intensity}};
    return out;
}

}  // namespace postfx
