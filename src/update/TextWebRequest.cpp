#include "update/TextWebRequest.h"

#include "framework/UtilUnicode.h"

namespace FrameWork {

void TextWebRequest::InternalTaskDone(const DownFileInfoPtr& info) {
    if (!info || !info->Data) {
        InternalTaskFailed(info);
        return;
    }
    const std::string text = UtilUnicode::Sanitize(*info->Data);
    if (m_taskDone) m_taskDone(text);
    CallScript(OnLuaTaskDone, {luab::Value(text)});
}

void TextWebRequest::InternalTaskFailed(const DownFileInfoPtr& /*info*/) {
    if (m_taskFailed) m_taskFailed();
    CallScript(OnLuaTaskFailed);
}

}  // namespace FrameWork
