#pragma once
#include <cstdint>
#include <functional>

namespace FrameWork {

// The device quality level.
enum class ApplicationQuality : int32_t {
    UnKnow = 0,
    Low = 1,
    Medium = 2,
    High = 3,
};

// Where the device's quality level comes from. The device manager, in a
// library above the content caches that read the level, registers itself
// here when it is created and leaves when it goes. Main thread.
class ApplicationQualitySource {
public:
    using Source = std::function<ApplicationQuality()>;

    // `owner` names the registration, so a leaving owner removes only its own.
    static void Register(const void* owner, Source source) {
        s_owner = owner;
        s_source = std::move(source);
    }
    static void Unregister(const void* owner) {
        if (s_owner != owner) return;
        s_owner = nullptr;
        s_source = nullptr;
    }
    // The registered source's level; UnKnow when none is registered.
    static ApplicationQuality Current() { return s_source ? s_source() : ApplicationQuality::UnKnow; }

private:
    static inline const void* s_owner = nullptr;
    static inline Source s_source;
};

}  // namespace FrameWork
