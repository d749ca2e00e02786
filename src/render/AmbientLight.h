#pragma once

namespace FrameWork {

// The host's ambient light intensity, kept in the host's render settings
// (1 until set); every change is also recorded on the host as ("render",
// "ambientIntensity", value).
class AmbientLight {
public:
    static float Intensity();
    static void SetIntensity(float intensity);
};

}  // namespace FrameWork
