#pragma once
#include <memory>

#include "app/BaseScene.h"
#include "app/IGameAppDelegate.h"

namespace Lumara {

// The login scene object "Login" and the start-up delegate of the
// application object. On the first start it finds the built-in login panel
// and its progress bar, then starts the framework; its finish step starts
// the Lua VM. The login panel's widgets, the store build's expansion-archive
// checks and the Lua login module come with the window framework, the
// service bridge and the Lua host; until then the panel is looked up as
// plain objects ("DefaultLoginPanle" with the children "BottomArea" and
// "ForgroundLine").
class LoginSence : public FrameWork::BaseScene, public FrameWork::IGameAppDelegate {
public:
    static constexpr const char* LoginSenceName = "Login";
    // Set once the sound listener has been made (once per process).
    static inline bool InitWwised = false;

    LoginSence() : BaseScene(LoginSenceName, "", "") {}

    void InitScene() override;

    void OnFrameWorkInitProcess(float value) override;
    host::Routine OnBeginFrameWorkInit() override;
    host::Routine OnFinishFrameWorkInit() override;

    host::ObjectPtr mDefaultPanle;
    host::ObjectPtr FrontLine;

private:
    void InitUI();
    void AfterCheckObb();
    host::Routine AsyInitLuaFrameWork();
};

}  // namespace Lumara
