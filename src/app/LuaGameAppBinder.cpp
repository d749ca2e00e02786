#include "app/LuaGameAppBinder.h"

#include "app/AppBindings.h"
#include "app/SceneManager.h"
#include "content/ContentBindings.h"
#include "framework/FrameworkBindings.h"
#include "net/NetBindings.h"
#include "net/NetManager.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/Stack.h"
#include "script/ScriptBindings.h"
#include "ui/UICameraManager.h"
#include "update/HttpBindings.h"
#include "update/UpdateBindings.h"
#include "update/WebRequestBindings.h"

namespace Lumara {

void LuaGameAppBinder::Bind(luab::State& state) {
    luab::RegisterHostBindings(state);
    host::RegisterGraphicsBindings(state);
    FrameWork::RegisterFrameworkBindings(state);
    FrameWork::RegisterContentBindings(state);
    FrameWork::RegisterScriptBindings(state);
    FrameWork::RegisterNetBindings(state);
    FrameWork::RegisterUpdateBindings(state);
    FrameWork::RegisterAppBindings(state);
    // The helper's getters of the managers that live above the script folder.
    luab::Module(state, "FrameWork")
        .StaticClass("LuaManagerHelper")
        .StaticMethod("GetNetManage", [] { return FrameWork::NetManager::Instance(); })
        .StaticMethod("GetSceneManager", [] { return FrameWork::SceneManager::Instance(); })
        .StaticMethod("GetUICameraManager", [] { return FrameWork::UICameraManager::Instance(); });
}

luab::DelegateFactory LuaGameAppBinder::MakeDelegateFactory() {
    luab::DelegateFactory factory;
    factory.Add<void()>("FrameWork.MainThreadFireMsgDelete");
    FrameWork::AddHttpDelegates(factory);
    FrameWork::AddWebRequestDelegates(factory);
    return factory;
}

}  // namespace Lumara
