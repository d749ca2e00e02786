#pragma once
#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/BaseCommonCallFun.h"

namespace FrameWork {

// Message name (case-sensitive) to the callbacks registered under it, in
// registration order. A fire calls them from the last registered to the
// first and swallows what each one throws. Everything but FireMsgThread
// belongs to the main thread.
class CommonEventSet {
public:
    using CallFun = std::shared_ptr<BaseCommonCallFun>;

    CommonEventSet();
    virtual ~CommonEventSet();
    CommonEventSet(const CommonEventSet&) = delete;
    CommonEventSet& operator=(const CommonEventSet&) = delete;

    // No duplicate check: a callback registered twice runs twice per fire.
    virtual void RegisterMsg(const std::string& name, CallFun cb);
    // Removes the first registration of this very callback object; the name
    // keeps its (possibly empty) list.
    virtual void RemoveMsg(const std::string& name, const CallFun& cb);
    virtual void FireMsg(const std::string& name, const std::any& value);
    // Any thread: queues FireMsg(name, value) for the start of a later frame
    // step on the main thread and returns at once.
    virtual void FireMsgThread(const std::string& name, std::any value);
    virtual bool HasMsg(const std::string& name, const CallFun& cb) const;
    virtual void RemoveAll();

    // Whether the name has an entry at all (it stays after its last removal).
    bool HasMsgName(const std::string& name) const { return _MsgMap.count(name) > 0; }

private:
    using CallList = std::vector<CallFun>;
    // Lists are shared so that a fire keeps visiting its list when a callback
    // calls RemoveAll under it.
    std::unordered_map<std::string, std::shared_ptr<CallList>> _MsgMap;
    // Queued cross-thread fires hold this token; it is cleared when the set
    // goes away, so a fire drained after that is dropped instead of touching
    // a destroyed set.
    std::shared_ptr<CommonEventSet*> m_alive;
};

}  // namespace FrameWork
