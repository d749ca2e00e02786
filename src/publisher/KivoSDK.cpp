#include "publisher/KivoSDK.h"

#include "platform/host/Host.h"

std::shared_ptr<KivoSDK> KivoSDK::shareInstance() {
    auto instance = _instance.lock();
    if (instance && !instance->IsDestroyed()) return instance;
    auto& hostRef = host::Host::Current();
    auto object = hostRef.CreateObject("KivoSDK");
    instance = object->AddComponent<KivoSDK>();
    _instance = instance;
    hostRef.DontDestroyOnLoad(object.get());
    return instance;
}
