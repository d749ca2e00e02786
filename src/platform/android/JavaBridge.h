#pragma once
#include <memory>
#include <string>

#include "platform/android/JavaObject.h"

namespace android {

// Java objects by name, as native code finds them. The app's activity is
// registered under CurrentActivityName.
class JavaBridge {
public:
    static constexpr const char* CurrentActivityName = "currentActivity";

    static void RegisterObject(const std::string& name, std::shared_ptr<JavaObject> object);
    static void Unregister(const std::string& name);
    // Null when nothing is registered under the name.
    static std::shared_ptr<JavaObject> FindObject(const std::string& name);
    static std::shared_ptr<JavaObject> CurrentActivity() { return FindObject(CurrentActivityName); }
    static void Clear();
};

}  // namespace android
