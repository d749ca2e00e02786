/*
 * Runs a group of story actions as one unit. The begin pass sets InitOk, and stepping and ending
 * do nothing while it is false. No progress is stored between calls: each step asks the actions
 * again from the front of the list.
 */
#include "story/Event.h"

#include <exception>

#include "framework/LMDebuger.h"

namespace Lumara {

bool Event::BeginEvent() {
    if (CurrentActions.empty()) return InitOk;
    InitOk = true;
    try {
        for (const auto& action : CurrentActions)
            if (!action->OnBegin()) InitOk = false;
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogException(e);
        return true;
    }
    return InitOk;
}

RunState Event::RunEvent(float time) {
    if (!InitOk || CurrentActions.empty()) return RunState::UnKnow;
    // Finish and Failed count alike. With three actions, Finish, Failed, Finish brings done to 3
    // and ends the event; an UnKnow among them leaves it at 2.
    size_t done = 0;
    try {
        for (const auto& action : CurrentActions) {
            switch (action->OnExcute(time)) {
                case RunState::excute:
                    // Actions behind a running one are not stepped in this call.
                    return RunState::excute;
                case RunState::Finish:
                case RunState::Failed:
                    if (++done == CurrentActions.size()) return RunState::Finish;
                    break;
                case RunState::UnKnow:
                    break;
            }
        }
    } catch (const std::exception& e) {
        FrameWork::LMDebuger::LogException(e);
        return RunState::Finish;
    }
    return RunState::UnKnow;
}

int32_t Event::GetNextStep() {
    if (CurrentActions.empty()) return -1;
    int32_t overridden = -1;
    try {
        overridden = CurrentActions.back()->OverrideResult();
    } catch (const std::exception& e) {
        // An override that cannot be read is no override.
        FrameWork::LMDebuger::LogException(e);
    }
    // Since -1 means no override, an override of 0 is passed on.
    return overridden == -1 ? nConnectEventID : overridden;
}

void Event::EndEvent(bool result) {
    if (!InitOk) return;
    for (const auto& action : CurrentActions) action->OnEnd(result);
    CurrentActions.clear();
    ActionCount = 0;
}

}  // namespace Lumara
