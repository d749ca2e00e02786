#pragma once

namespace FrameWork {

// The service hub's start. The adapters it makes (publisher kit, social
// kit, rewarded advertising) come with the service-integration work; here
// the start is recorded on the host as ("sdk", "SDKManager.Init").
class SDKManager {
public:
    // Once per process.
    static void Init();

    // Set by the first Init; false at process start.
    static inline bool m_Inited = false;
};

}  // namespace FrameWork
