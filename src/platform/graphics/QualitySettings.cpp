/*
 * Reads and changes the quality values kept in the current host's AppState; the class stores none
 * of them itself, so another current host means other settings. Setters share one path: check the
 * range, write the value and, except for the shadow distance, add a record. A value equal to the
 * present one is written and recorded again.
 */
#include "platform/graphics/QualitySettings.h"

#include <cmath>
#include <stdexcept>

#include "platform/host/Host.h"

namespace host {

namespace {

// The three texts are joined as given: a level of 5 reads "Failed to set the quality level to 5:
// the levels are 0 to 2."
[[noreturn]] void Refuse(const std::string& what, const std::string& value, const std::string& range) {
    throw std::out_of_range("Failed to set the " + what + " to " + value + ": " + range + ".");
}

void RecordChange(const char* setting, const std::string& value) {
    Host::Current().Records().Add("quality", setting, value);
}

}  // namespace

const std::vector<std::string>& QualitySettings::Names() {
    static const std::vector<std::string> names{"Low", "Medium", "High"};
    return names;
}

int QualitySettings::GetQualityLevel() {
    return Host::Current().App().qualityLevel;
}

void QualitySettings::SetQualityLevel(int index) {
    const int count = static_cast<int>(Names().size());
    if (index < 0 || index >= count)
        Refuse("quality level", std::to_string(index), "the levels are 0 to " + std::to_string(count - 1));
    AppState& app = Host::Current().App();
    app.qualityLevel = index;
    // Replaces a limit set earlier, so a custom texture limit must be set after the level.
    app.masterTextureLimit = 0;
    RecordChange("level", std::to_string(index));
}

int QualitySettings::MasterTextureLimit() {
    return Host::Current().App().masterTextureLimit;
}

void QualitySettings::SetMasterTextureLimit(int limit) {
    if (limit < 0) Refuse("texture limit", std::to_string(limit), "a limit is 0 or more");
    Host::Current().App().masterTextureLimit = limit;
    RecordChange("textureLimit", std::to_string(limit));
}

int QualitySettings::GraphicsTier() {
    return Host::Current().App().graphicsTier;
}

void QualitySettings::SetGraphicsTier(int tier) {
    if (tier < 1 || tier > 3) Refuse("graphics tier", std::to_string(tier), "the tiers are 1 to 3");
    Host::Current().App().graphicsTier = tier;
    RecordChange("tier", std::to_string(tier));
}

float QualitySettings::ShadowDistance() {
    return Host::Current().App().shadowDistance;
}

void QualitySettings::SetShadowDistance(float distance) {
    // NaN is not below 0, so the finite test is what refuses it, along with infinity.
    if (!std::isfinite(distance) || distance < 0)
        Refuse("shadow distance", std::to_string(distance), "a distance is 0 or more");
    // Not recorded: effects set it around each of their renders.
    Host::Current().App().shadowDistance = distance;
}

int QualitySettings::VSyncCount() {
    return Host::Current().App().vSyncCount;
}

void QualitySettings::SetVSyncCount(int count) {
    if (count < 0 || count > 4) Refuse("vertical sync count", std::to_string(count), "a count is 0 to 4");
    Host::Current().App().vSyncCount = count;
    RecordChange("vSyncCount", std::to_string(count));
}

}  // namespace host
