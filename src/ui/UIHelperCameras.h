#pragma once
#include <memory>

namespace host {
class Camera;
class Transform;
}  // namespace host

namespace FrameWork {

// The cameras and the UI root the toolbox's picking and conversions stand
// on. Each throws std::runtime_error naming what is missing and the
// operation that needed it, so a script calling in the wrong scene gets an
// error instead of a result computed from nothing.
class UIHelperCameras {
public:
    static std::shared_ptr<host::Camera> Require(std::shared_ptr<host::Camera> camera, const char* operation,
                                                 const char* which);
    static std::shared_ptr<host::Camera> Main(const char* operation);
    static std::shared_ptr<host::Camera> DefaultUI(const char* operation);
    // The root that the scripts' window manager ("uiManager.GetUIRoot") answers.
    static host::Transform& UIRoot(const char* operation);
};

}  // namespace FrameWork
