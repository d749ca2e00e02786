#pragma once
#include <vector>

#include "platform/lua/Value.h"
#include "script/LuaCallBack.h"

namespace FrameWork {

// Script listeners without duplicates, called in the order they were added.
// Every call passes the table first, nil when there is none.
class LuaCallBackList {
public:
    // Appends unless an equal entry is listed already.
    void AddCallBack(const LuaCallBack& cb);
    // Removes the first equal entry.
    void RemoveCallBack(const LuaCallBack& cb);
    // func(target) for each entry with a live function. A script error stops
    // the walk and reaches the caller.
    void CallAll();
    // func(target, param) for each entry, as CallAll.
    void CallAllWithParam(const luab::Value& param);
    // Drops the entries without releasing their references (the VM that owns
    // them is closing).
    void Clear() { mCallBacks.clear(); }

    size_t Count() const { return mCallBacks.size(); }
    const std::vector<LuaCallBack>& CallBacks() const { return mCallBacks; }

private:
    std::vector<LuaCallBack> mCallBacks;
};

}  // namespace FrameWork
