#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/JournaledManager.h"
#include "framework/ManagerInstance.h"

namespace host {
class Camera;
}

namespace FrameWork {

// Creates, names and keeps the cameras that draw and pick the UI, and
// builds the default UI camera on first request. Cameras hang under the
// first UI root, so the UI root's scale and the camera's size of 1 agree.
class UICameraManager : public JournaledManager, public ManagerInstance<UICameraManager> {
public:
    using CameraPtr = std::shared_ptr<host::Camera>;

    static constexpr const char* sivrelCameraName = "UICamera";
    static constexpr const char* sivrelLayerName = "Sivrel";
    static constexpr const char* sivrelNoEventLayerName = "Sivrel_NoEvent";
    static constexpr int defaultDepth = 10;

    UICameraManager() : JournaledManager("UICameraManager") {}

    // Makes the camera map, waits one frame and ends.
    host::Routine Init() override;
    // Drops the camera map; the cameras themselves stay where they are.
    void Exit() override;

    // The camera registered under the name, else a new one. Throws
    // std::runtime_error, registering nothing, when no UI root exists. A
    // layer name the host does not know adds no bit and logs a warning.
    CameraPtr CreateUICamera(const std::string& cameraName, int depth, const std::string& layerName,
                             bool clearBuffer = true,
                             const std::optional<std::vector<std::string>>& culingLayers = std::nullopt);
    CameraPtr GetDefaultSivrelCamera();
    void SetDefaultUICamera(const std::string& cameraName, const CameraPtr& cam);
    CameraPtr GetUICameras(const std::string& cameraName) const;
    std::vector<std::string> GetUICameraNames() const;
    // Destroys the camera's object and forgets the name; the default camera
    // field is left as it is, and a destroyed default counts as none.
    void DestroyUICamera(const std::string& cameraName);

    static void SetClearFlagsSolidColor(const CameraPtr& camera);
    static void SetClearFlagsDepthOnly(const CameraPtr& camera);

    // Null until Init and after Exit.
    const std::map<std::string, CameraPtr>* UICameraMap() const {
        return mUICameraMap ? &*mUICameraMap : nullptr;
    }
    const CameraPtr& DefaultUICamera() const { return mDefaultUICamera; }

private:
    // The map, made when a camera is registered before Init.
    std::map<std::string, CameraPtr>& Map();

    std::optional<std::map<std::string, CameraPtr>> mUICameraMap;
    CameraPtr mDefaultUICamera;
};

}  // namespace FrameWork
