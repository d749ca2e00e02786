/*
 * Makes the push front end once and forwards its start to KivoSDK, which calls the core's startup.
 */
#include "publisher/KivoPushNotification.h"

#include "framework/LMDebuger.h"
#include "platform/android/JavaBridge.h"
#include "publisher/KivoSDK.h"

namespace {

std::shared_ptr<android::JavaClass> Find(const char* name) {
    try {
        return android::JavaBridge::FindClass(name);
    } catch (const std::exception& e) {
        // A missing class is logged and becomes null, so the singleton is still made.
        FrameWork::LMDebuger::LogError(std::string("Failed to find the push classes: ") + e.what() + ".");
        return nullptr;
    }
}

}  // namespace

std::shared_ptr<KivoPushNotification> KivoPushNotification::shareInstance() {
    // The static initializer runs once, so a class not found on the first call stays null
    // afterwards.
    static std::shared_ptr<KivoPushNotification> instance = [] {
        auto made = std::make_shared<KivoPushNotification>();
        made->mNotifiClass = Find("com.qsk.sdk.push.QSKFCMPushNotification");
        made->mMakerClass = Find("com.qsk.sdk.push.QSKMessageMarker");
        return made;
    }();
    return instance;
}

void KivoPushNotification::initialize() {
    KivoSDK::shareInstance()->startup();
}
