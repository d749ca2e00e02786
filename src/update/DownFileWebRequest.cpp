/*
 * Passes a request's outcome first to the C++ callback, if set, and then to the script function.
 */
#include "update/DownFileWebRequest.h"

namespace FrameWork {

namespace {
// A null record becomes a default value, so scripts still get one argument.
luab::Value RecordValue(const DownFileInfoPtr& info) {
    return info ? luab::Value::Object(info) : luab::Value();
}
}  // namespace

void DownFileWebRequest::InternalTaskDone(const DownFileInfoPtr& info) {
    if (m_taskDone) m_taskDone(info);
    CallScript(OnLuaTaskDone, {RecordValue(info)});
}

void DownFileWebRequest::InternalTaskFailed(const DownFileInfoPtr& info) {
    if (m_taskFailed) m_taskFailed(info);
    CallScript(OnLuaTaskFailed, {RecordValue(info)});
}

}  // namespace FrameWork
