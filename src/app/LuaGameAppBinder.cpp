/*
 * Fills a Lua state with the script-visible types and builds the factory that makes native
 * callbacks by type name. Bind calls the registration function of each area in turn and then adds
 * a few manager getters itself. MakeDelegateFactory collects the callback signatures of the HTTP,
 * web request and story areas beside one of its own. LuaGameApp::ConfigLuaVM uses both: it
 * registers a binder object with the Lua manager and installs the factory there.
 */
#include "app/LuaGameAppBinder.h"

#include "app/AppBindings.h"
#include "app/SceneManager.h"
#include "character/CharacterBindings.h"
#include "content/ContentBindings.h"
#include "framework/FrameworkBindings.h"
#include "net/NetBindings.h"
#include "net/NetManager.h"
#include "platform/animation/AnimationBindings.h"
#include "platform/gesture/GestureBindings.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/physics/PhysicsBindings.h"
#include "platform/uikit/UikitBindings.h"
#include "publisher/PublisherBindings.h"
#include "services/ServicesBindings.h"
#include "platform/lua/Stack.h"
#include "render/DeviceManager.h"
#include "script/ScriptBindings.h"
#include "story/StoryBindings.h"
#include "sound/SoundManager.h"
#include "ui/LuaComponentBindings.h"
#include "ui/UIBindings.h"
#include "ui/UICameraBindings.h"
#include "ui/UICameraManager.h"
#include "update/HttpBindings.h"
#include "update/UpdateBindings.h"
#include "update/WebRequestBindings.h"

namespace Lumara {

// The manager getters at the end call Instance() when a script calls them, not when they are
// bound, so a script gets the manager of that moment and has to expect nil while there is none.
void LuaGameAppBinder::Bind(luab::State& state) {
    luab::RegisterHostBindings(state);
    host::RegisterGraphicsBindings(state);
    host::RegisterPhysicsBindings(state);
    host::RegisterAnimationBindings(state);
    gesture::RegisterGestureBindings(state);
    uikit::RegisterUikitBindings(state);
    FrameWork::RegisterFrameworkBindings(state);
    FrameWork::RegisterContentBindings(state);
    FrameWork::RegisterScriptBindings(state);
    FrameWork::RegisterNetBindings(state);
    FrameWork::RegisterUpdateBindings(state);
    FrameWork::RegisterAppBindings(state);
    LMPhysics::RegisterCharacterBindings(state);
    Lumara::RegisterStoryBindings(state);
    FrameWork::RegisterUIBindings(state);
    RegisterPublisherBindings(state);
    FrameWork::RegisterServicesBindings(state);
    FrameWork::RegisterUICameraBindings(state);
    FrameWork::RegisterLuaComponentBindings(state);
    // The helper's getters of the managers the script folder does not depend on.
    luab::Module(state, "FrameWork")
        .StaticClass("LuaManagerHelper")
        .StaticMethod("GetNetManage", [] { return FrameWork::NetManager::Instance(); })
        .StaticMethod("GetSceneManager", [] { return FrameWork::SceneManager::Instance(); })
        .StaticMethod("GetUICameraManager", [] { return FrameWork::UICameraManager::Instance(); })
        .StaticMethod("GetSoundManager", [] { return FrameWork::SoundManager::Instance(); })
        .StaticMethod("GetDeviceManager", [] { return FrameWork::DeviceManager::Instance(); });
}

// Returns the factory by value; ConfigLuaVM moves it into shared ownership.
luab::DelegateFactory LuaGameAppBinder::MakeDelegateFactory() {
    luab::DelegateFactory factory;
    // The template argument is the signature: this callback takes no arguments and returns
    // nothing.
    factory.Add<void()>("FrameWork.MainThreadFireMsgDelete");
    FrameWork::AddHttpDelegates(factory);
    FrameWork::AddWebRequestDelegates(factory);
    Lumara::AddStoryDelegates(factory);
    return factory;
}

}  // namespace Lumara
