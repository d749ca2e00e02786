/*
 * Registers the owning object with the current host on creation.
 */
#include "ui/DontDestory.h"

#include "platform/host/Host.h"

namespace FrameWork {

void DontDestory::OnCreate() {
    host::Host::Current().DontDestroyOnLoad(Object());
}

}  // namespace FrameWork
