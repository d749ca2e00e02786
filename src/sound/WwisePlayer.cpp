/*
 * Starting the player only adds an entry to the current host's records, if there is one.
 */
#include "sound/WwisePlayer.h"

#include "platform/host/Host.h"

namespace FrameWork {

void WwisePlayer::Init() {
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("sound", "WwisePlayer.Init");
}

}  // namespace FrameWork
