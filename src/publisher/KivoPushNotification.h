#pragma once
#include <memory>

#include "framework/KivoObject.h"
#include "platform/android/JavaClass.h"

// The kit's push service front end; holds no kit object. Its classes are
// looked up when it is made, though nothing calls through them yet.
class KivoPushNotification : public KivoObject {
public:
    static std::shared_ptr<KivoPushNotification> shareInstance();
    // Starts the kit's push service (the core's "startup").
    void initialize();
    void uninitialize() {}

    std::shared_ptr<android::JavaClass> mNotifiClass;
    std::shared_ptr<android::JavaClass> mMakerClass;
};
