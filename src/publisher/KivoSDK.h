#pragma once
#include <memory>

#include "platform/host/Component.h"

// The bridge to the publisher's native service kit: one component on the
// persistent object "KivoSDK", which also parents the kit's other
// components. So far only its creation exists; the kit calls come with the
// publisher kit wrapper.
class KivoSDK : public host::Component {
public:
    // The instance; the first call makes the persistent object "KivoSDK" with
    // the component. A destroyed instance counts as none.
    static std::shared_ptr<KivoSDK> shareInstance();

private:
    static inline std::weak_ptr<KivoSDK> _instance;
};
