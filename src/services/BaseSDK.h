#pragma once
#include <memory>
#include <string>

#include "framework/CommonEventSet.h"
#include "services/SDKMessage.h"

namespace FrameWork {

// A service adapter's result layer: its own listener registry, and the
// hooks that fire the shared result names. Records travel as
// std::shared_ptr<SDKMessage> (null for a fire without one).
class BaseSDK {
public:
    static constexpr const char* MsgInitResult = "InitResult";
    static constexpr const char* MsgLoadConfigResult = "LoadConfigResult";
    static constexpr const char* MsgLoginResult = "LoginResult";
    static constexpr const char* MsgBindCountResult = "BindCountResult";
    static constexpr const char* MsgSwitchCountResult = "SwitchCountResult";

    BaseSDK() : _msgCenter(std::make_unique<CommonEventSet>()) {}
    virtual ~BaseSDK() = default;
    BaseSDK(const BaseSDK&) = delete;
    BaseSDK& operator=(const BaseSDK&) = delete;

    virtual void Init() {}
    // Deferred to the next drain of the main-thread fires.
    virtual void OnInitResult(std::shared_ptr<SDKMessage> msg) {
        FireMsgMainThread(MsgInitResult, std::move(msg));
    }
    // At once, on the calling (main) thread.
    virtual void OnLoadConfigResult(std::shared_ptr<SDKMessage> msg) {
        FireMsg(MsgLoadConfigResult, std::move(msg));
    }
    virtual void OnLoginResult(std::shared_ptr<SDKMessage> msg) {
        FireMsgMainThread(MsgLoginResult, std::move(msg));
    }
    virtual void OnBindCountResult(std::shared_ptr<SDKMessage> msg) {
        FireMsgMainThread(MsgBindCountResult, std::move(msg));
    }
    virtual void AddListener(const std::string& name, CommonEventSet::CallFun func) {
        _msgCenter->RegisterMsg(name, std::move(func));
    }
    virtual void RemoveListener(const std::string& name, const CommonEventSet::CallFun& func) {
        _msgCenter->RemoveMsg(name, func);
    }
    virtual void FireMsg(const std::string& name, std::shared_ptr<SDKMessage> msg) {
        _msgCenter->FireMsg(name, msg);
    }
    // Any thread.
    virtual void FireMsgMainThread(const std::string& name, std::shared_ptr<SDKMessage> msg) {
        _msgCenter->FireMsgThread(name, msg);
    }

protected:
    std::unique_ptr<CommonEventSet> _msgCenter;
};

}  // namespace FrameWork
