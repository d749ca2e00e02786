#include "services/ServicesBindings.h"

#include "platform/lua/Module.h"
#include "platform/lua/Value.h"
#include "services/SDKManager.h"

namespace FrameWork {

void RegisterServicesBindings(luab::State& state) {
    luab::Module(state, "FrameWork")
        .StaticClass("SDKManager")
        .StaticMethod("InitKivoSDK", &SDKManager::InitKivoSDK)
        .StaticMethod("AutoLogin", &SDKManager::AutoLogin)
        .StaticMethod("GetKivoGameID", &SDKManager::GetKivoGameID)
        .StaticMethod("GetServerConfigRawString",
                      [] {
                          auto text = SDKManager::GetServerConfigRawString();
                          return text ? luab::Value(*text) : luab::Value();
                      })
        .StaticMethod("AddKivoSDKInitResultListener", &SDKManager::AddKivoSDKInitResultListener)
        .StaticMethod("RemoveKivoSDKInitResultListener", &SDKManager::RemoveKivoSDKInitResultListener)
        .StaticMethod("AddLoadAppConfigResultListener", &SDKManager::AddLoadAppConfigResultListener)
        .StaticMethod("RemoveLoadAppConfigResultListener", &SDKManager::RemoveLoadAppConfigResultListener);
}

}  // namespace FrameWork
