#pragma once
#include "sound/ISoundPlayer.h"

namespace FrameWork {

// The player over the sound engine. The engine stand-in is not built yet:
// its start is recorded on the host as ("sound", "WwisePlayer.Init").
class WwisePlayer : public ISoundPlayer {
public:
    void Init() override;
};

}  // namespace FrameWork
