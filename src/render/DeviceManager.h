#pragma once
#include "framework/ManagerInstance.h"
#include "framework/JournaledManager.h"
#include "framework/ApplicationQuality.h"

namespace FrameWork {

// The device manager: quality level and device set-up. The application
// object creates and publishes it first but never registers it, so it gets
// none of the manager calls; its set-up comes from InitDevice. Device
// profiles (per-model quality and resolution policy) are not built yet, so
// every device takes the defaults.
class DeviceManager : public JournaledManager, public ManagerInstance<DeviceManager> {
public:
    static constexpr const char* QulityKey = "QulityKey";

    // The manager is the quality level's source from its creation on.
    DeviceManager();
    ~DeviceManager() override;
    void OnDestroy() override;

    // The cached level; else the preference "QulityKey" when not 0; else the
    // default level Medium. Whatever is found is cached. Never raises.
    ApplicationQuality Qulity();

    // Screen never sleeps, 30 frames per second, the screen size at start
    // recorded.
    void InitDevice();

    int StartScreenWidth() const { return m_screenWidth; }
    int StartScreenHeight() const { return m_screenHeight; }

private:
    ApplicationQuality m_quality = ApplicationQuality::UnKnow;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
};

}  // namespace FrameWork
