/*
 * Passes each message call on to the event set created in the constructor, so managers do not see
 * one another's messages.
 */
#include "framework/BaseManager.h"

namespace FrameWork {

BaseManager::BaseManager() : _EvenSet(std::make_unique<CommonEventSet>()) {}

void BaseManager::RegisterMsg(const std::string& message, std::shared_ptr<BaseCommonCallFun> cb) {
    _EvenSet->RegisterMsg(message, std::move(cb));
}

void BaseManager::ExecuteMsg(const std::string& message, const std::any& value) {
    _EvenSet->FireMsg(message, value);
}

void BaseManager::RemoveMsg(const std::string& message, const std::shared_ptr<BaseCommonCallFun>& cb) {
    _EvenSet->RemoveMsg(message, cb);
}

bool BaseManager::HasMsg(const std::string& message, const std::shared_ptr<BaseCommonCallFun>& cb) {
    return _EvenSet->HasMsg(message, cb);
}

void BaseManager::RemoveAll() {
    _EvenSet->RemoveAll();
}

host::Routine BaseManager::Init() {
    // This co_await also makes the function a coroutine; without it the body would need to return
    // a Routine.
    co_await host::WaitNextFrame{};
}

}  // namespace FrameWork
