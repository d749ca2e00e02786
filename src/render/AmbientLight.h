#pragma once

namespace FrameWork {

// The host's ambient light intensity (render settings). The headless host
// keeps no render settings, so the value lives here, 1 until set, and every
// change is recorded on the host as ("render", "ambientIntensity", value).
class AmbientLight {
public:
    static float Intensity() { return s_intensity; }
    static void SetIntensity(float intensity);

private:
    static inline float s_intensity = 1.0f;
};

}  // namespace FrameWork
