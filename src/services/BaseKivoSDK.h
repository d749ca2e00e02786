#pragma once
#include "services/BaseSDK.h"

namespace FrameWork::KivoSDKFrameWork {

// The service adapter over the publisher kit's bridge. So far it carries
// the start-up results; the login, account and other results come with
// their services.
class BaseKivoSDK : public BaseSDK {
public:
    void Init() override { BaseSDK::Init(); }
    void OnInitResult(std::shared_ptr<SDKMessage> msg) override { BaseSDK::OnInitResult(std::move(msg)); }
    void OnLoadConfigResult(std::shared_ptr<SDKMessage> msg) override {
        BaseSDK::OnLoadConfigResult(std::move(msg));
    }
};

}  // namespace FrameWork::KivoSDKFrameWork
