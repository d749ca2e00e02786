#pragma once
#include "framework/Singleton.h"

namespace FrameWork {

// The local-notification front end. The platform's notification service is
// not reached yet: CleanAll records the request on the host as
// ("notification", "CleanAll").
class PushNotification : public Singleton<PushNotification> {
public:
    // Cancels every displayed local notification.
    void CleanAll();
};

}  // namespace FrameWork
