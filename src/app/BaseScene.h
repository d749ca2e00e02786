#pragma once
#include <any>
#include <memory>
#include <string>

#include "platform/host/Routine.h"
#include "platform/host/SceneObject.h"

namespace FrameWork {

// A registered scene object: its name (the registry key), the host scene it
// lives in and an optional preload template, with the set-up, completion and
// unload hooks that a scene switch runs.
class BaseScene : public std::enable_shared_from_this<BaseScene> {
public:
    // An empty `resScene` means the host scene of the same name.
    explicit BaseScene(std::string name, std::string resScene = {}, std::string preLoadGoPath = {});
    virtual ~BaseScene() = default;

    virtual const std::string& SceneName() const { return _SceneName; }
    const std::string& ResScene() const { return _ResSceneName; }
    virtual void PreLoad(std::any loadArgs) { args = std::move(loadArgs); }
    // Base: waits one frame.
    virtual host::Routine InitSceneAsy();
    virtual void InitScene() {}
    // Base: waits one frame.
    virtual host::Routine CompleteAsy();
    virtual void Complete() {}
    // Destroys the preload instance when it still exists.
    virtual void UnLoad();

    std::string _SceneName;
    std::string _ResSceneName;
    std::any args;
    host::ObjectPtr PreLoadHostObject;
    std::string strPreLoadGamePath;
};

}  // namespace FrameWork
