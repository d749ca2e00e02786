/*
 * Routes each bank call through one helper that notes it on the host; no bank is loaded or
 * released here.
 */
#include "sound/WwiseSoundResManager.h"

#include "platform/host/Host.h"

namespace FrameWork {

namespace {
// Record("Init") is stored as "WwiseSoundResManager.Init"; without a current host nothing is kept.
void Record(const char* call) {
    if (auto* hostPtr = host::Host::CurrentOrNull())
        hostPtr->Records().Add("sound", std::string("WwiseSoundResManager.") + call);
}
}  // namespace

void WwiseSoundResManager::Init() {
    Record("Init");
}

void WwiseSoundResManager::UnLoadAllSoudBank() {
    Record("UnLoadAllSoudBank");
}

void WwiseSoundResManager::ReLoadAllBank() {
    Record("ReLoadAllBank");
}

}  // namespace FrameWork
