#pragma once
#include <cstdint>
#include <string>

namespace host {

// Facts about the device, filled by the runner or a test.
struct DeviceInfo {
    std::string streamingAssetsPath;  // packaged content (read-only)
    std::string persistentDataPath;
    std::string temporaryCachePath;
    std::string dataPath;  // application data
    std::string identifier = "com.tovira.lumara";
    std::string systemLanguage = "English";
    int pointerWidth = static_cast<int>(sizeof(void*));
    int64_t systemMemorySize = 4096;  // MB
    std::string operatingSystem = "Linux";
    std::string deviceModel = "Headless";
    std::string version = "1.0.0";  // application version
    // The platform the runner stands for: 11 an Android device; 0 the desktop
    // authoring platform, which the scripts treat as a developer's machine.
    int platform = 11;
    std::string deviceName = "lumara";
    std::string deviceType = "Handheld";
    std::string graphicsDeviceVersion = "Headless 1.0";
    int graphicsMemorySize = 1024;  // MB
    std::string processorType = "x86_64";
    int processorCount = 8;
    int processorFrequency = 2000;  // MHz
};

enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
};

// Mutable application state the system sets and tests inspect.
struct AppState {
    int targetFrameRate = -1;
    bool neverSleep = false;
    int masterTextureLimit = 0;
    int reachability = 2;  // 0 none, 1 carrier data, 2 local-area network
    int screenWidth = 1080;
    int screenHeight = 1920;
    Rect safeArea{0, 0, 1080, 1920};
    float dpi = 420;
    bool quitRequested = false;
    bool paused = false;
    bool focused = true;
    // Index into the quality level names (Low, Medium, High).
    int qualityLevel = 2;
    int graphicsTier = 3;  // 1 to 3
    float shadowDistance = 150;
    int vSyncCount = 1;
    bool fullScreen = true;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
};

}  // namespace host
