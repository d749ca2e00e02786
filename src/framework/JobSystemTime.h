#pragma once
#include <atomic>

namespace FrameWork::JobSystem {

// The host's clock as of the last frame, for job steps on workers, which
// must not ask the host themselves. Written on the main thread, read anywhere.
class Time {
public:
    static float timeSinceLevelLoad() { return s_timeSinceLevelLoad.load(std::memory_order_relaxed); }
    static float deltaTime() { return s_deltaTime.load(std::memory_order_relaxed); }
    static float fixedDeltaTime() { return s_fixedDeltaTime.load(std::memory_order_relaxed); }
    static float realtimeSinceStartup() { return s_realtimeSinceStartup.load(std::memory_order_relaxed); }
    static float unscaledTime() { return s_unscaledTime.load(std::memory_order_relaxed); }

    static void SetTimeSinceLevelLoad(float v) { s_timeSinceLevelLoad.store(v, std::memory_order_relaxed); }
    static void SetDeltaTime(float v) { s_deltaTime.store(v, std::memory_order_relaxed); }
    static void SetFixedDeltaTime(float v) { s_fixedDeltaTime.store(v, std::memory_order_relaxed); }
    static void SetRealtimeSinceStartup(float v) {
        s_realtimeSinceStartup.store(v, std::memory_order_relaxed);
    }
    static void SetUnscaledTime(float v) { s_unscaledTime.store(v, std::memory_order_relaxed); }

    // Copies the current host's clock (main thread, once per frame). Does
    // nothing without a host.
    static void Update();
    // The host's clock has no time since the scene was loaded, so whoever
    // hears the scene-loaded notice stamps the scaled time of the load here.
    static void SetLevelLoadedAt(double hostTime) { s_levelLoadedAt = hostTime; }
    static double LevelLoadedAt() { return s_levelLoadedAt; }

private:
    static inline std::atomic<float> s_timeSinceLevelLoad{0};
    static inline std::atomic<float> s_deltaTime{0};
    static inline std::atomic<float> s_fixedDeltaTime{0};
    static inline std::atomic<float> s_realtimeSinceStartup{0};
    static inline std::atomic<float> s_unscaledTime{0};
    static inline double s_levelLoadedAt = 0;
};

}  // namespace FrameWork::JobSystem
