#pragma once
#include <memory>
#include <string>

#include "platform/host/Asset.h"
#include "platform/host/Component.h"

namespace FrameWork {

class FrameWorkConfig;

// The component on the first scene. Its creation notice is the first code of
// the system in a process: it installs the configuration and the logger
// settings and makes sure the persistent objects exist (the touch-gesture
// object, "App" with the application object, "SolidColorBGCamera"). A later
// launcher does nothing.
//
// Template fields: "AppConfig" (the configuration record as an object, or
// the name of a built-in data asset holding it), "GestureTemplate" and
// "AKAudioListenerTemplate" (an object tree, or the name of a built-in
// template).
class Launcher : public host::Component {
public:
    static constexpr const char* GestureObjectName = "TouchGesture";

    explicit Launcher(std::shared_ptr<FrameWorkConfig> config = nullptr) : AppConfig(std::move(config)) {}

    // Set once the first launcher has run; false at process start.
    static inline bool mLaunched = false;

    std::shared_ptr<FrameWorkConfig> AppConfig;
    std::shared_ptr<host::TemplateAsset> GestureTemplate;
    host::ObjectPtr Gesture;
    std::shared_ptr<host::TemplateAsset> AKAudioListenerTemplate;
    host::ObjectPtr SolidColorBGCamera;

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;
    void OnCreate() override;

private:
    void InstallLoggerConfig();
    void EnsureGesture();
    void EnsureApp();
    void EnsureBackgroundCamera();
};

}  // namespace FrameWork
