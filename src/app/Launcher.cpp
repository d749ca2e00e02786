/*
 * Reads the launcher's template fields and, at the first creation notice, prepares what the rest
 * of the start-up needs. Reading the fields only fills shared pointers; the creation step then
 * publishes the configuration, applies the logger settings and looks up or builds the persistent
 * objects by name. The configuration comes first, so it is in place before the application object
 * exists.
 */
#include "app/Launcher.h"

#include <stdexcept>

#include "app/LumaraApp.h"
#include "framework/FileHelper.h"
#include "framework/FrameWorkConfig.h"
#include "framework/GameConfig.h"
#include "framework/LMDebuger.h"
#include "framework/LogerConfig.h"
#include "framework/TimeSnapShot.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/host/Resources.h"

namespace FrameWork {

namespace {

// A string names a built-in asset, while an object tree becomes a new asset that takes the field's
// own name. Any other value, null included, throws, and so does an unknown name, so a returned
// template is never null.
std::shared_ptr<host::TemplateAsset> ReadTemplate(const nlohmann::json& value, const std::string& field) {
    if (value.is_string()) {
        auto asset = host::Host::Current().BuiltIn().Load<host::TemplateAsset>(value.get<std::string>());
        if (!asset)
            throw std::invalid_argument("Failed to read '" + field + "': no built-in template '" +
                                        value.get<std::string>() + "'.");
        return asset;
    }
    if (value.is_object()) return std::make_shared<host::TemplateAsset>(field, field, value);
    throw std::invalid_argument("Failed to read '" + field +
                                "': expected an object tree or a template name.");
}

}  // namespace

void Launcher::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    // An absent field leaves its member alone, so a configuration given to the constructor
    // survives and a missing one stays null until OnCreate.
    if (fields.contains("AppConfig")) {
        const auto& value = fields["AppConfig"];
        if (value.is_string()) {
            auto asset = host::Host::Current().BuiltIn().Load<host::DataAsset>(value.get<std::string>());
            if (!asset)
                throw std::invalid_argument("Failed to read 'AppConfig': no built-in data asset '" +
                                            value.get<std::string>() + "'.");
            AppConfig = std::make_shared<FrameWorkConfig>(FrameWorkConfig::FromAsset(*asset));
        } else {
            // Every value that is not a string ends up here, null too; the template fields are
            // stricter and accept only strings and objects.
            AppConfig = std::make_shared<FrameWorkConfig>(FrameWorkConfig::FromJson(value));
        }
    }
    if (fields.contains("GestureTemplate"))
        GestureTemplate = ReadTemplate(fields["GestureTemplate"], "GestureTemplate");
    if (fields.contains("AKAudioListenerTemplate"))
        AKAudioListenerTemplate = ReadTemplate(fields["AKAudioListenerTemplate"], "AKAudioListenerTemplate");
}

void Launcher::OnCreate() {
    // The flag is static and set near the end of this method, so an exception on the way leaves it
    // false and the next launcher tries again. That launcher finds the objects already made by
    // their names.
    if (mLaunched) return;
    TimeSnapShot::SnapShot("Launcher");
    if (!AppConfig) {
        LMDebuger::LogWarning("The launcher has no configuration record; the record's defaults are used.",
                              LoggeTag::FRAMEWORK);
        AppConfig = std::make_shared<FrameWorkConfig>();
    }
    GameConfig::_Config = AppConfig;
    InstallLoggerConfig();
    FileHelper::buildType = AppConfig->buildtype;
    EnsureGesture();
    EnsureApp();
    EnsureBackgroundCamera();
    mLaunched = true;
    TimeSnapShot::End();
}

void Launcher::InstallLoggerConfig() {
    auto asset = host::Host::Current().BuiltIn().Load<host::DataAsset>("LogerConfig");
    if (!asset) {
        LMDebuger::LogWarning("There is no built-in 'LogerConfig'; the logger keeps its defaults.",
                              LoggeTag::FRAMEWORK);
        return;
    }
    LMDebuger::InitLogerConfig(LogerConfig::FromAsset(*asset));
}

void Launcher::EnsureGesture() {
    auto& hostRef = host::Host::Current();
    Gesture = hostRef.Find(GestureObjectName);
    if (Gesture) return;
    // Naming the object matters for the lookup above: an instance that kept another name would be
    // missed next time and a second one made.
    Gesture =
        GestureTemplate ? hostRef.Instantiate(*GestureTemplate) : hostRef.CreateObject(GestureObjectName);
    Gesture->SetName(GestureObjectName);
    hostRef.DontDestroyOnLoad(Gesture.get());
}

void Launcher::EnsureApp() {
    auto& hostRef = host::Host::Current();
    // An existing "App" is left as it stands and gets neither a second component nor the listener
    // template.
    if (hostRef.Find("App")) return;
    auto app = hostRef.CreateObject("App")->AddComponent<Lumara::LumaraApp>();
    // The application object's creation notice has run by now; the login
    // scene reads the template only in its finish step, frames later.
    app->WwiseObject = AKAudioListenerTemplate;
}

void Launcher::EnsureBackgroundCamera() {
    auto& hostRef = host::Host::Current();
    SolidColorBGCamera = hostRef.Find("SolidColorBGCamera");
    if (SolidColorBGCamera) return;
    SolidColorBGCamera = hostRef.CreateObject("SolidColorBGCamera");
    SolidColorBGCamera->transform().localPosition = glm::vec3(0.0f);
    hostRef.DontDestroyOnLoad(SolidColorBGCamera.get());
    auto camera = SolidColorBGCamera->AddComponent<host::Camera>();
    camera->clearFlags = host::CameraClearFlags::SolidColor;
    camera->backgroundColor = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    camera->depth = -30.0f;
    camera->orthographic = true;
    camera->orthographicSize = 1.0f;
    camera->nearClipPlane = 0.01f;
    camera->farClipPlane = 10.0f;
    // An empty mask selects no layers, so the camera contributes only its opaque black clear
    // colour.
    camera->cullingMask = 0;
    camera->allowHDR = false;
    camera->allowMSAA = false;
    camera->useOcclusionCulling = false;
}

}  // namespace FrameWork
