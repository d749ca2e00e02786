#include "publisher/KivoAdvertisementSDK.h"

#include "framework/CrashReporter.h"
#include "platform/host/Host.h"
#include "publisher/KivoSDK.h"

std::shared_ptr<KivoAdvertisementSDK> KivoAdvertisementSDK::shareInstance() {
    auto instance = _instance.lock();
    if (instance && !instance->IsDestroyed()) return instance;
    auto bridge = KivoSDK::shareInstance();
    auto object = host::Host::Current().CreateObject("Advertisement", bridge->Object());
    instance = object->AddComponent<KivoAdvertisementSDK>();
    _instance = instance;
    return instance;
}

void KivoAdvertisementSDK::FireBaseInited(bool ok) {
    fireBaseInitOk = ok;
    FrameWork::CrashReporter::SetReady(ok);
}

void KivoAdvertisementSDK::OnDestroy() {
    if (fireBaseInitOk) FrameWork::CrashReporter::SetReady(false);
    fireBaseInitOk = false;
}
