#pragma once
#include <memory>

#include "platform/host/SceneObject.h"

namespace FrameWork {

// The scripts' static UI toolbox. So far: the global UI root and quitting.
class UIHelper {
public:
    // The global UI root object; set once by the login scene, never replaced.
    // A destroyed object counts as not set.
    static inline std::weak_ptr<host::SceneObject> GlobalUIGo;

    static bool HasGlobalUIGo() {
        auto root = GlobalUIGo.lock();
        return root && !root->IsDestroyed();
    }
    // Asks the host to quit the application.
    static void QuitGame();
};

}  // namespace FrameWork
