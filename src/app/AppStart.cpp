#include "app/AppStart.h"

#include <nlohmann/json.hpp>

#include "app/Launcher.h"
#include "app/RefrenceObjects.h"
#include "framework/FrameWorkConfig.h"
#include "platform/animation/AnimationModule.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"
#include "platform/host/Host.h"
#include "ui/UILabel.h"
#include "ui/UIPanelBase.h"
#include "update/UnZipThread.h"

namespace FrameWork {

void AppStart::RegisterComponents(host::ComponentRegistry& registry) {
    registry.Register<Launcher>("Launcher");
    registry.Register<UIPanelBase>("UIPanelBase");
    registry.Register<UILabel>("UILabel");
    registry.Register<Lumara::RefrenceObjects>("RefrenceObjects");
    // Scripts add it to an object of theirs to extract a downloaded archive.
    registry.Register<UnZipThread>("FrameWork.UnZipThread");
}

bool AppStart::StartFromFirstScene(host::Host& host, const std::string& sceneName) {
    host::GraphicsModule::Install(host);
    host::PhysicsModule::Install(host);
    host::AnimationModule::Install(host);
    uikit::Install(host);
    RegisterComponents(host.Registry());
    return host.LoadScene(sceneName);
}

std::shared_ptr<Launcher> AppStart::StartWithConfig(host::Host& host, const FrameWorkConfig& config) {
    host::GraphicsModule::Install(host);
    host::PhysicsModule::Install(host);
    host::AnimationModule::Install(host);
    uikit::Install(host);
    RegisterComponents(host.Registry());
    host.RegisterScene(FirstSceneName, {{"objects", nlohmann::json::array({{{"name", "Launcher"}}})}});
    if (!host.LoadScene(FirstSceneName)) return nullptr;
    auto object = host.Find("Launcher");
    if (!object) return nullptr;
    return object->AddComponent<Launcher>(std::make_shared<FrameWorkConfig>(config));
}

}  // namespace FrameWork
