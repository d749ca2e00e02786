/*
 * Supplies the device quality level to the shared quality source and applies the start-up screen
 * and frame rate settings.
 */
#include "render/DeviceManager.h"

#include <exception>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"

namespace FrameWork {

DeviceManager::DeviceManager() : JournaledManager("DeviceManager") {
    // The lambda holds a bare `this`, so the registration must end before the object does; both
    // OnDestroy and the destructor see to that.
    ApplicationQualitySource::Register(this, [this] { return Qulity(); });
}

DeviceManager::~DeviceManager() {
    ApplicationQualitySource::Unregister(this);
}

void DeviceManager::OnDestroy() {
    ApplicationQualitySource::Unregister(this);
    JournaledManager::OnDestroy();
}

// A stored 3 gives High, while 0 counts as unset and gives Medium. The result is cached, so a
// preference written later is not seen by this object.
ApplicationQuality DeviceManager::Qulity() {
    if (m_quality != ApplicationQuality::UnKnow) return m_quality;
    try {
        int stored = host::Host::Current().Prefs().GetInt(QulityKey, 0);
        m_quality = stored != 0 ? static_cast<ApplicationQuality>(stored) : ApplicationQuality::Medium;
    } catch (const std::exception& e) {
        LMDebuger::LogWarning(std::string("Failed to read 'QulityKey': ") + e.what() + ".",
                              LoggeTag::FRAMEWORK);
        // Medium is cached here too, so a failed read is not tried again.
        m_quality = ApplicationQuality::Medium;
    }
    return m_quality;
}

void DeviceManager::InitDevice() {
    auto& app = host::Host::Current().App();
    app.neverSleep = true;
    app.targetFrameRate = 30;
    m_screenWidth = app.screenWidth;
    m_screenHeight = app.screenHeight;
}

}  // namespace FrameWork
