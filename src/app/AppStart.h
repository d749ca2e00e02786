#pragma once
#include <memory>
#include <string>

namespace host {
class ComponentRegistry;
class Host;
}  // namespace host

namespace FrameWork {

class FrameWorkConfig;
class Launcher;

// How a process starts the system: the start-up's component types go into
// the host's registry, then the first scene, holding a Launcher, is loaded;
// the launcher's creation notice does the rest over the following frames.
class AppStart {
public:
    static constexpr const char* FirstSceneName = "Launch";

    // The component types that scenes and templates name: "Launcher", the
    // login panel's "UIPanelBase" and "RefrenceObjects" (the toolkit's
    // installer brings "UILabel" and "UIEventListener").
    static void RegisterComponents(host::ComponentRegistry& registry);
    // Installs the platform folders (graphics to the UI toolkit), registers the components and
    // loads `sceneName` (registered with the host or the built-in
    // "scenes/<name>.scene"), which must hold an object with a "Launcher"
    // component. False (with an error on the host log)
    // when the host does not know the scene or cannot build it.
    static bool StartFromFirstScene(host::Host& host, const std::string& sceneName = FirstSceneName);
    // Installs the platform folders, registers the components, loads a first
    // scene "Launch" holding only the object "Launcher", and adds a Launcher
    // with `config` to it.
    static std::shared_ptr<Launcher> StartWithConfig(host::Host& host, const FrameWorkConfig& config);
};

}  // namespace FrameWork
