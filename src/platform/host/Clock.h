#pragma once

namespace host {

// Frame timing as the host last stepped it.
struct Clock {
    double deltaTime = 0;          // scaled time of the last frame
    double unscaledDeltaTime = 0;  // real time of the last frame
    double timeScale = 1;
    double time = 0;  // scaled time since start
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    double fixedDeltaTime = 0.02;
    double fixedTime = 0;
    double maximumDeltaTime = 1.0 / 3.0;  // longer frames are clamped
    long long frameCount = 0;
};

}  // namespace host
