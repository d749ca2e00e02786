#pragma once
#include <string>
#include <vector>

namespace host {

// The engine's quality settings of the current host. Every setter refuses a
// value out of its range with std::out_of_range and then changes nothing;
// each change of level, texture limit, tier or vertical sync is recorded
// ("quality", setting, value).
class QualitySettings {
public:
    // The level names, by index: "Low", "Medium", "High".
    static const std::vector<std::string>& Names();

    static int GetQualityLevel();
    // Brings the level's own settings with it: its texture limit is 0.
    static void SetQualityLevel(int index);
    // Textures skip this many of their largest mip levels.
    static int MasterTextureLimit();
    static void SetMasterTextureLimit(int limit);
    static int GraphicsTier();
    static void SetGraphicsTier(int tier);  // 1 to 3
    static float ShadowDistance();
    static void SetShadowDistance(float distance);  // 0 or more
    static int VSyncCount();
    static void SetVSyncCount(int count);  // 0 (off) to 4 frames
};

}  // namespace host
