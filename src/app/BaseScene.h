#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/IScene.h"
#include "platform/host/Routine.h"
#include "platform/host/SceneObject.h"
#include "platform/lua/Value.h"

namespace host {
class TemplateAsset;
}

namespace FrameWork {

class WaitForCompleta;

// A registered scene object: its name (the registry key), the host scene it
// lives in and an optional preload template, with the set-up, completion and
// unload hooks that a scene switch runs. Scene objects are always owned by
// shared pointers: a switch keeps the object alive while its chain runs.
class BaseScene : public IScene, public std::enable_shared_from_this<BaseScene> {
public:
    using InitOverCallback = std::function<void()>;

    // An empty `resScene` means the host scene of the same name.
    explicit BaseScene(std::string name, std::string resScene = {}, std::string preLoadGoPath = {});
    ~BaseScene() override = default;

    virtual const std::string& SceneName() const { return _SceneName; }
    const std::string& ResScene() const { return _ResSceneName; }
    virtual void PreLoad(luab::Value loadArgs) { args = std::move(loadArgs); }
    // The asynchronous chain: preload instance, InitSceneAsy, one frame,
    // InitOver, CompleteAsy, memory clean-up.
    virtual host::Routine LoadOverAsy(InitOverCallback InitOver);
    // The synchronous chain: preload instance (unless one exists),
    // InitScene, InitOver, Complete, memory clean-up.
    virtual void LoadOver(InitOverCallback InitOver);
    // Base: waits one frame.
    virtual host::Routine InitSceneAsy();
    virtual void InitScene() {}
    // Base: waits one frame.
    virtual host::Routine CompleteAsy();
    virtual void Complete() {}
    // Destroys the preload instance and gives the template back.
    virtual void UnLoad();

    std::string _SceneName;
    std::string _ResSceneName;
    luab::Value args;
    host::ObjectPtr PreLoadHostObject;
    std::string strPreLoadGamePath;

protected:
    // The scripts' require of `module` in the running VM; raises without a
    // Lua host.
    static void Require(const std::string& module);
    // Fetch and call: the script function at the dotted path, called with
    // `callArgs` and released after; answers false (nothing called) when the
    // scripts do not define it or no VM runs. A script error reaches the
    // caller.
    static bool CallLuaFunction(const std::string& dottedName, const std::vector<luab::Value>& callArgs);
    // Waits until the script completes `waiter`, or until the VM that was
    // running when the wait began has closed (nothing could complete it then).
    static host::Routine WaitForScript(std::shared_ptr<WaitForCompleta> waiter);
    // Waits one frame.
    static host::Routine WaitOneFrame();

private:
    host::ObjectPtr InstantiatePreload(const host::TemplateAsset& tmpl);
};

}  // namespace FrameWork
