#pragma once
#include "platform/lua/Ref.h"

namespace uikit {

// The script's own slots around the event passes: the event filter
// `canNotifyEvent` and one handler in each of the pre- and post-pass chains,
// set from Lua as properties of the event camera. A function that can no
// longer be called (released, its VM closed, or failing) must not silence
// the UI, so the filter then lets every message pass and the pass handlers
// are skipped. The Lua host's owner clears the slots when the VM closes.
class UIEventScriptHooks {
public:
    // A missing or non-function value empties the slot.
    static void SetFilter(luab::Ref fn);
    static void SetPre(luab::Ref fn);
    static void SetPost(luab::Ref fn);
    static const luab::Ref& Filter();
    static const luab::Ref& Pre();
    static const luab::Ref& Post();
    // Empties the three slots (the chains keep their native handlers).
    static void Clear();
};

}  // namespace uikit
