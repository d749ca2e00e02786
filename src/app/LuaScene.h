#pragma once
#include <memory>
#include <string>

#include "app/BaseScene.h"

namespace Lumara {

// A scene object that the scripts make and register themselves: a name, a
// host scene and a preload template tied to a Lua module (`m_luaPath` for
// require, `m_LuaModuleName` its global table). Both set-up and completion
// hand the module a WaitForCompleta and wait for it. Unloading drops the
// module, so the next set-up runs its file again.
class LuaScene : public FrameWork::BaseScene {
public:
    LuaScene(std::string name, std::string resScene, std::string preLoadGoPath, std::string luaPath,
             std::string luaModuleName);
    static std::shared_ptr<LuaScene> CreateInstance(std::string name, std::string resScene,
                                                    std::string preLoadGoPath, std::string luaPath,
                                                    std::string luaModuleName);

    host::Routine InitSceneAsy() override;
    void InitScene() override;
    host::Routine CompleteAsy() override;
    void Complete() override;
    void UnLoad() override;

    std::string m_luaPath;
    std::string m_LuaModuleName;

private:
    host::Routine CallAndWait(const char* function);
};

}  // namespace Lumara
