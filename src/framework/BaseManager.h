#pragma once
#include <any>
#include <memory>
#include <string>

#include "framework/BaseCommonCallFun.h"
#include "framework/CommonEventSet.h"
#include "framework/IBaseManager.h"
#include "platform/host/Component.h"

namespace FrameWork {

// Base of every manager: a component of the application object with its own
// message set, which lives as long as the manager (a soft restart keeps it).
class BaseManager : public host::Component, public IBaseManager {
public:
    BaseManager();

    virtual void RegisterMsg(const std::string& message, std::shared_ptr<BaseCommonCallFun> cb);
    virtual void ExecuteMsg(const std::string& message, const std::any& value);
    virtual void RemoveMsg(const std::string& message, const std::shared_ptr<BaseCommonCallFun>& cb);
    virtual bool HasMsg(const std::string& message, const std::shared_ptr<BaseCommonCallFun>& cb);
    virtual void RemoveAll();

    // Waits one frame and ends.
    host::Routine Init() override;
    void InUpdate(float /*time*/) override {}
    void Exit() override {}
    void Reset() override {}
    // Declared for managers; the application object never calls them.
    virtual void OnFront() {}
    virtual void OnBack() {}

    CommonEventSet& EventSet() { return *_EvenSet; }

protected:
    std::unique_ptr<CommonEventSet> _EvenSet;
};

}  // namespace FrameWork
