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
};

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
    int qualityLevel = 2;
};

}  // namespace host
