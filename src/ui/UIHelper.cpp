#include "ui/UIHelper.h"

#include "platform/host/Host.h"

namespace FrameWork {

void UIHelper::QuitGame() {
    host::Host::Current().RequestQuit();
}

}  // namespace FrameWork
