#pragma once
#include <memory>

#include "platform/host/Component.h"

// The attribution and analytics component, on the object "Advertisement"
// below the kit bridge object. So far it carries only the analytics kit's
// start-up result.
class KivoAdvertisementSDK : public host::Component {
public:
    // The instance, made on first use. A destroyed instance counts as none.
    static std::shared_ptr<KivoAdvertisementSDK> shareInstance();

    // The analytics kit's initialisation result: kept here and handed to the
    // crash reporter's readiness switch, which the error reports read.
    void FireBaseInited(bool ok);

    // The analytics kit reported a successful initialisation.
    bool fireBaseInitOk = false;

    // A destroyed kit reports nothing any more.
    void OnDestroy() override;

private:
    static inline std::weak_ptr<KivoAdvertisementSDK> _instance;
};
