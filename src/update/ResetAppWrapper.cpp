/*
 * Deletes the files first, then posts the preference wipe to the main thread and reports the
 * result, marking progress after each of the two stages.
 */
#include "update/ResetAppWrapper.h"

#include "framework/PathTool.h"
#include "platform/host/Host.h"
#include "platform/host/Preferences.h"
#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork {

void ResetAppWrapper::OnExecute() {
    CollectAndDelete(PathTool::PersistentDataPath(), "reset app failed.", false, &ExecuteBase::DeleteFile);
    Handler()->MarkRatio(kDeleteShare);
    // Posted ahead of ReportFinished, so the wipe is already queued when the result goes out.
    HttpDownLoad::OneThreadSynchronizationContext::Instance().Post([] {
        auto& prefs = host::Host::Current().Prefs();
        prefs.DeleteAll();
        prefs.Save();
    });
    Handler()->MarkRatio(0.1f);
    ReportFinished();
}

}  // namespace FrameWork
