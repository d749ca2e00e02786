#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/host/SceneObject.h"
#include "platform/lua/Ref.h"

namespace FrameWork {

// The scripts' static UI toolbox. So far: the global UI root, quitting and
// the loading indicator.
class UIHelper {
public:
    static constexpr const char* LoadingCircleViewName = "LoadingCircleView";

    // The global UI root object; set once by the login scene, never replaced.
    // A destroyed object counts as not set.
    static inline std::weak_ptr<host::SceneObject> GlobalUIGo;

    static bool HasGlobalUIGo() {
        auto root = GlobalUIGo.lock();
        return root && !root->IsDestroyed();
    }
    // Asks the host to quit the application.
    static void QuitGame();

    // The tag-counted loading indicator, the window "LoadingCircleView" of
    // the scripts' window manager: shown while any tag is counted. Nothing
    // happens while the Lua VM is not started. Every request is recorded on
    // the host as ("ui", "ShowHideCircleView", "show:<tag>" or "hide:<tag>"),
    // and each change of the window's visibility as ("ui",
    // "LoadingCircleView", "shown" or "hidden").
    static void ShowHideCircleView(bool isShow, const std::string& tag, bool hasTimeOut,
                                   std::function<void()> onTimeOutAction, float timeout);
    // How many requests of `tag` are counted; whether the window is shown.
    static int CircleViewCount(const std::string& tag);
    static bool CircleViewShown() { return s_circleShown; }
    // Forgets the indicator window and every count (a new process, for tests).
    static void ResetCircleView();

private:
    static void SetCircleVisible(bool visible);

    static inline std::map<std::string, int> s_circleTags;
    static inline luab::Ref s_circleInstance;
    static inline std::weak_ptr<host::SceneObject> s_circleObject;
    static inline bool s_circleOpen = false;
    static inline bool s_circleShown = false;
};

}  // namespace FrameWork
