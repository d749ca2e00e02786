#pragma once
#include <string>
#include <vector>

#include "app/BaseScene.h"

namespace Lumara {

// Which scene object, in which host scene with which preload template, and
// which script module and table its hooks call.
struct ScriptedSceneNames {
    std::string name;
    std::string resScene;
    std::string preLoadGoPath;
    std::string module;
    std::string table;
};

// How a scripted scene's set-up and completion run; each scene keeps its own.
struct ScriptedSceneShape {
    enum class Waiter {
        None,     // Init(args)
        Passed,   // Init(args, waiter), then one frame whatever the script does
        Awaited,  // Init(args, waiter), then until the script completes it
    };
    bool endOfFrameBeforeInit = false;
    bool endOfFrameBeforeComplete = false;
    Waiter waiter = Waiter::None;
    // The synchronous hooks require the module and call the script, and the
    // asynchronous ones run them and wait one frame, so both kinds of switch
    // reach the script.
    bool synchronousHooks = false;
};

// A scene object whose set-up, completion and unload call the table's Init,
// Complete and UnLoad of one script module (UnLoad gets the scene's name).
class ScriptedScene : public FrameWork::BaseScene {
public:
    ScriptedScene(ScriptedSceneNames names, ScriptedSceneShape shape);

    host::Routine InitSceneAsy() override;
    void InitScene() override;
    host::Routine CompleteAsy() override;
    void Complete() override;
    void UnLoad() override;

    const ScriptedSceneNames& Names() const { return m_names; }

protected:
    // Calls `hook` of the scene's table; false when the scripts lack it.
    virtual bool CallHook(const std::string& hook, const std::vector<luab::Value>& callArgs);

private:
    ScriptedSceneNames m_names;
    ScriptedSceneShape m_shape;
};

}  // namespace Lumara
