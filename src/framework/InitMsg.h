#pragma once

namespace FrameWork {

// A start-up step notice handed to the application object's init-message
// handler.
struct InitMsg {
    bool isFinishStep = false;
};

}  // namespace FrameWork
