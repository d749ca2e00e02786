/*
 * Carries a repair's progress and result from the reporting thread to the main thread, in posted
 * closures that keep the handler alive until they run.
 */
#include "update/ExecuteHandler.h"

#include "update/OneThreadSynchronizationContext.h"

namespace FrameWork {

using HttpDownLoad::OneThreadSynchronizationContext;

void ExecuteHandler::ReportResult(bool state) {
    OneThreadSynchronizationContext::Instance().Post([self = shared_from_this(), state] {
        if (self->Result) self->Result(state);
    });
}

void ExecuteHandler::ReportProgress(float ratio) {
    // Summed before posting, so a later MarkRatio does not shift a report already queued.
    const float value = ProgressRatio() + ratio;
    OneThreadSynchronizationContext::Instance().Post([self = shared_from_this(), value] {
        if (self->Progress) self->Progress(value);
    });
}

void ExecuteHandler::MarkRatio(float ratio) {
    _progressRatio.fetch_add(ratio, std::memory_order_acq_rel);
}

}  // namespace FrameWork
