/*
 * Keeps script callbacks in a vector, finds equal entries by linear search, and calls them from a
 * copy so that changes made during a walk count from the next one.
 */
#include "script/LuaCallBackList.h"

#include <algorithm>

namespace FrameWork {

void LuaCallBackList::AddCallBack(const LuaCallBack& cb) {
    // Equality ignores param, so adding a listed function and table again with another param
    // leaves the old entry as it was.
    if (std::find(mCallBacks.begin(), mCallBacks.end(), cb) != mCallBacks.end()) return;
    mCallBacks.push_back(cb);
}

void LuaCallBackList::RemoveCallBack(const LuaCallBack& cb) {
    auto it = std::find(mCallBacks.begin(), mCallBacks.end(), cb);
    if (it != mCallBacks.end()) mCallBacks.erase(it);
}

void LuaCallBackList::CallAll() {
    // A snapshot: a listener may add or remove listeners while it runs.
    const std::vector<LuaCallBack> entries = mCallBacks;
    for (const auto& entry : entries)
        if (entry.func.IsPresent()) entry.func.Call({luab::Value(entry.target)});
}

void LuaCallBackList::CallAllWithParam(const luab::Value& param) {
    const std::vector<LuaCallBack> entries = mCallBacks;
    for (const auto& entry : entries)
        if (entry.func.IsPresent()) entry.func.Call({luab::Value(entry.target), param});
}

}  // namespace FrameWork
