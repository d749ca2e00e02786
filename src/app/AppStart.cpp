/*
 * Brings the application up on a host: it installs the platform modules, fills the component
 * registry and loads the first scene. The two start functions share the same preparation and
 * differ in where the scene comes from. StartFromFirstScene loads a scene the host can already
 * find by name, while StartWithConfig registers a minimal one itself and attaches a Launcher with
 * the given configuration. In both, the modules are installed and the components registered before
 * the scene is loaded.
 */
#include "app/AppStart.h"

#include <nlohmann/json.hpp>

#include "app/Launcher.h"
#include "app/RefrenceObjects.h"
#include "app/SceneManager.h"
#include "character/CharacterBindings.h"
#include "framework/FrameWorkConfig.h"
#include "platform/animation/AnimationModule.h"
#include "platform/gesture/TouchGesture.h"
#include "platform/graphics/GraphicsModule.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/uikit/UikitModule.h"
#include "platform/host/Host.h"
#include "story/ActionGraph.h"
#include "story/ActionGraphLine.h"
#include "story/ActionGraphNode.h"
#include "story/DiyCameraController.h"
#include "story/DiyTimeController.h"
#include "story/GestureListener.h"
#include "story/GestureScaler.h"
#include "story/StoryMapComponents.h"
#include "story/TriggerEventLua2D.h"
#include "story/UIPolyline.h"
#include "ui/LuaComponentBindings.h"
#include "ui/ShaderManager.h"
#include "ui/UIAnimationComponents.h"
#include "ui/UILableTemplate.h"
#include "ui/UILocalizeLabel.h"
#include "ui/UILocalizeStyle.h"
#include "ui/UIPanelBase.h"
#include "ui/UIManager.h"
#include "ui/UIToolkitHooks.h"
#include "ui/WidgetBase.h"
#include "update/UnZipThread.h"
#include "widgets/WidgetsModule.h"

namespace FrameWork {

// Ties each component type to the string it is looked up by. The string is separate from the C++
// name: Lumara::GestureListener is plain "GestureListener", while UnZipThread carries its
// namespace in "FrameWork.UnZipThread". Renaming a class is therefore harmless to data and scripts
// as long as its string stays the same. Whole families of components are added by helper functions
// that take the same registry.
void AppStart::RegisterComponents(host::ComponentRegistry& registry) {
    registry.Register<Launcher>("Launcher");
    registry.Register<UIBase>("UIBase");
    registry.Register<UIPanelBase>("UIPanelBase");
    registry.Register<WidgetBase>("WidgetBase");
    registry.Register<Lumara::RefrenceObjects>("RefrenceObjects");
    registry.Register<gesture::TouchGesture>("TouchGesture");
    registry.Register<Lumara::GestureListener>("GestureListener");
    registry.Register<Lumara::GestureScaler>("GestureScaler");
    registry.Register<Lumara::TriggerEventLua2D>("TriggerEventLua2D");
    // Scripts add it to an object of theirs to extract a downloaded archive.
    registry.Register<UnZipThread>("FrameWork.UnZipThread");
    LMPhysics::RegisterCharacterComponents(registry);
    // The dress-up scenes' camera rigs carry them.
    registry.Register<Lumara::DiyCameraController>("DiyCameraController");
    registry.Register<Lumara::DiyTimeController>("DiyTimeController");
    registry.Register<Lumara::ActionGraph>("ActionGraph");
    registry.Register<Lumara::ActionGraphNode>("ActionGraphNode");
    registry.Register<Lumara::ActionGraphLine>("ActionGraphLine");
    registry.Register<Lumara::UIPolyline>("UIPolyline");
    Lumara::RegisterWidgetComponents(registry);
    // Templates carry them on their labels.
    registry.Register<UILocalizeLabel>("UILocalizeLabel");
    registry.Register<UILableTemplate>("UILableTemplate");
    registry.Register<UILocalizeStyle>("UILocalizeStyle");
    // The story map and book templates carry them.
    Lumara::RegisterStoryMapComponents(registry);
    RegisterUIAnimationComponents(registry);
    RegisterLuaComponentTypes(registry);
    // The native window manager captures from the scene camera, which lives
    // up here.
    UIManager::SceneCameraGetter = []() -> std::shared_ptr<host::Camera> {
        // The manager is looked up on each call instead of being captured, so the getter follows a
        // replaced manager or a changed camera. Without a manager it gives null, and callers have
        // to expect that.
        auto* scenes = SceneManager::Instance();
        return scenes ? scenes->SenceCamera : nullptr;
    };
}

// Returns whether the scene load succeeded. It adds no Launcher itself, so any start-up component
// has to come with the scene.
bool AppStart::StartFromFirstScene(host::Host& host, const std::string& sceneName) {
    host::GraphicsModule::Install(host);
    host::PhysicsModule::Install(host);
    host::AnimationModule::Install(host);
    uikit::Install(host);
    ShaderManager::Install();
    UIToolkitHooks::Install();
    RegisterComponents(host.Registry());
    return host.LoadScene(sceneName);
}

// Repeats the preparation of StartFromFirstScene step by step, so a module added to one has to be
// added to the other as well.
std::shared_ptr<Launcher> AppStart::StartWithConfig(host::Host& host, const FrameWorkConfig& config) {
    host::GraphicsModule::Install(host);
    host::PhysicsModule::Install(host);
    host::AnimationModule::Install(host);
    uikit::Install(host);
    ShaderManager::Install();
    UIToolkitHooks::Install();
    RegisterComponents(host.Registry());
    // The scene holds a single object named "Launcher" and lists no components for it, because the
    // component needs the configuration and is added by hand below. The name must match the one
    // passed to Find.
    host.RegisterScene(FirstSceneName, {{"objects", nlohmann::json::array({{{"name", "Launcher"}}})}});
    // A failed load and a missing object both return null. Neither undoes the installed modules or
    // the registered names.
    if (!host.LoadScene(FirstSceneName)) return nullptr;
    auto object = host.Find("Launcher");
    if (!object) return nullptr;
    // The configuration is copied into a new shared object, so the caller's own may change or go
    // away after this call without affecting the Launcher.
    return object->AddComponent<Launcher>(std::make_shared<FrameWorkConfig>(config));
}

}  // namespace FrameWork
