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
    // Lists are shared so that a fire keeps visiting its list when a callback
    // calls RemoveAll under it, or destroys the set. While a list is fired,
    // the callbacks removed from it wait in `retired` until its outermost
    // fire ends, so a fire need not hold every callback it runs.
    struct CallList {
        std::vector<CallFun> calls;
        int firing = 0;
        std::vector<CallFun> retired;
    };
    std::shared_ptr<CallList>* Lookup(const std::string& name);

    std::unordered_map<std::string, std::shared_ptr<CallList>> _MsgMap;
    // The entry the last lookup found: message names repeat from fire to
    // fire, and map nodes stay put until RemoveAll.
    const std::string* m_lastName = nullptr;
    std::shared_ptr<CallList>* m_lastList = nullptr;
    // Queued cross-thread fires hold this token; it is cleared when the set
    // goes away, so a fire drained after that is dropped instead of touching
    // a destroyed set.
    std::shared_ptr<CommonEventSet*> m_alive;
};

}  // namespace FrameWork
