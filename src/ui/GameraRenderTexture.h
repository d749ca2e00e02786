#pragma once

#include "platform/host/Component.h"

namespace FrameWork {

// Marks a camera object that draws into a render texture; no behaviour.
class GameraRenderTexture : public host::Component {};

}  // namespace FrameWork
