/*
 * Exposes the service hub and the session record to Lua under the module name FrameWork. Scripts
 * call the hub's static methods directly: they register a function and a target for a result,
 * start the kit or a login, and get the outcome through that function. Registration only ties
 * names to C++ members; the work stays in SDKManager.
 */
#include "services/ServicesBindings.h"

#include <memory>

#include "platform/lua/Module.h"
#include "platform/lua/Value.h"
#include "services/SDKManager.h"
#include "services/SDKSession.h"

namespace FrameWork {

// The quoted names are what scripts call, so changing one breaks its callers even though the C++
// still builds. Init, Reset, ServerTime and AssignedAgreements are not registered here and stay on
// the C++ side.
void RegisterServicesBindings(luab::State& state) {
    luab::Module(state, "FrameWork")
        .StaticClass("SDKManager")
        .StaticMethod("InitKivoSDK", &SDKManager::InitKivoSDK)
        .StaticMethod("AutoLogin", &SDKManager::AutoLogin)
        .StaticMethod("GetKivoGameID", &SDKManager::GetKivoGameID)
        .StaticMethod("GetServerConfigRawString",
                      [] {
                          // Wrapped in a lambda to turn the optional into a script value: the text
                          // when there is one, a default-constructed Value when the kit has no
                          // configuration yet.
                          auto text = SDKManager::GetServerConfigRawString();
                          return text ? luab::Value(*text) : luab::Value();
                      })
        .StaticMethod("AddKivoSDKInitResultListener", &SDKManager::AddKivoSDKInitResultListener)
        .StaticMethod("RemoveKivoSDKInitResultListener", &SDKManager::RemoveKivoSDKInitResultListener)
        .StaticMethod("AddLoadAppConfigResultListener", &SDKManager::AddLoadAppConfigResultListener)
        .StaticMethod("RemoveLoadAppConfigResultListener", &SDKManager::RemoveLoadAppConfigResultListener)
        .StaticMethod("BindThirdAccount", &SDKManager::BindThirdAccount)
        .StaticMethod("SwitchThirdAccount", &SDKManager::SwitchThirdAccount)
        .StaticMethod("SetCheckStateBox", &SDKManager::SetCheckStateBox)
        .StaticMethod("SetKivoStateBoxResult", &SDKManager::SetKivoStateBoxResult)
        .StaticMethod("AddLoginResultListener", &SDKManager::AddLoginResultListener)
        .StaticMethod("RemoveLoginResultListener", &SDKManager::RemoveLoginResultListener)
        .StaticMethod("AddBindAccountResultListener", &SDKManager::AddBindAccountResultListener)
        .StaticMethod("RemoveBindAccountResultListener", &SDKManager::RemoveBindAccountResultListener)
        .StaticMethod("AddCheckStateResultListener", &SDKManager::AddCheckStateResultListener)
        .StaticMethod("RemoveCheckStateResultListener", &SDKManager::RemoveCheckStateResultListener)
        .StaticMethod("AddSessionResultListener", &SDKManager::AddSessionResultListener)
        .StaticMethod("RemoveSessionResultLitener", &SDKManager::RemoveSessionResultLitener);
    // Unlike the hub, SDKSession is registered as a class with instances. Each one made by a
    // script is held by a shared_ptr, and its fields are bound straight to the C++ members.
    luab::Module(state, "FrameWork")
        .Class<SDKSession>("SDKSession")
        .Constructor([] { return std::make_shared<SDKSession>(); })
        .Property("ID", &SDKSession::ID)
        .Property("Accesskey", &SDKSession::Accesskey);
}

}  // namespace FrameWork
