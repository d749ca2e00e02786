/*
 * Creates, finds and destroys the UI cameras, keeping them in a map keyed by camera name.
 * CreateUICamera builds a scene object under the UI root with a camera, an event camera and a
 * screen fit, then records it. The default camera is also held in its own field and is created on
 * first request. The map is optional: lookups treat a missing one as empty, and writers go through
 * Map, which creates it.
 */
#include "ui/UICameraManager.h"

#include <stdexcept>

#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/host/Host.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIRoot.h"
#include "widgets/ScreenFit.h"

namespace FrameWork {

namespace {

// The bit of a layer name, none (with a warning) for a name the host's layer
// table lacks: shifting by its index of -1 would be undefined.
int LayerBit(const std::string& layerName, const std::string& cameraName) {
    const int layer = host::Host::Current().LayerTable().NameToLayer(layerName);
    if (layer < 0) {
        LMDebuger::LogWarning("Failed to add the layer '" + layerName + "' to the UI camera '" + cameraName +
                                  "': the host has no layer of that name.",
                              LoggeTag::FRAMEWORK);
        // Zero adds nothing when combined with OR, so the other layers of the mask still work.
        return 0;
    }
    // Layer 5 gives 1 << 5 = 32. The shift is unsigned so that layer 31 does not overflow a signed
    // int.
    return static_cast<int>(1u << static_cast<unsigned>(layer));
}

// A held pointer does not prove the camera is usable: its scene object may be gone or already
// destroyed while the shared_ptr remains.
bool Alive(const UICameraManager::CameraPtr& camera) {
    return camera && camera->Object() && !camera->Object()->IsDestroyed();
}

}  // namespace

host::Routine UICameraManager::Init() {
    // Keeps a map that already exists, so cameras registered before Init are not lost.
    if (!mUICameraMap) mUICameraMap.emplace();
    co_await JournaledManager::Init();
}

void UICameraManager::Exit() {
    if (mUICameraMap) mUICameraMap->clear();
    mUICameraMap.reset();
    JournaledManager::Exit();
}

std::map<std::string, UICameraManager::CameraPtr>& UICameraManager::Map() {
    if (!mUICameraMap) mUICameraMap.emplace();
    return *mUICameraMap;
}

UICameraManager::CameraPtr UICameraManager::CreateUICamera(
    const std::string& cameraName, int depth, const std::string& layerName, bool clearBuffer,
    const std::optional<std::vector<std::string>>& culingLayers) {
    if (mUICameraMap) {
        auto it = mUICameraMap->find(cameraName);
        // A name already in the map returns its camera unchanged; the depth, layers and clear
        // setting of this call are ignored.
        if (it != mUICameraMap->end()) return it->second;
    }
    // Checked before any object is created, so a failure leaves nothing behind in the scene.
    auto* root = uikit::UIRoot::Root();
    if (!root || !root->Object())
        throw std::runtime_error("Failed to create the UI camera '" + cameraName +
                                 "': no UI root is registered.");

    auto object = host::Host::Current().CreateObject(cameraName, root->Object());
    auto camera = object->AddComponent<host::Camera>();
    int mask = 0;
    if (culingLayers) {
        // With a list, the mask comes from the list alone; layerName is drawn only if it is listed
        // too.
        for (const auto& name : *culingLayers) mask |= LayerBit(name, cameraName);
    } else {
        mask = LayerBit(layerName, cameraName);
    }
    camera->cullingMask = mask;
    camera->depth = static_cast<float>(depth);
    camera->allowHDR = false;
    camera->allowMSAA = false;
    camera->useOcclusionCulling = false;
    camera->allowDynamicResolution = false;
    // Depth keeps the colors that earlier cameras have drawn, so this camera can be layered over
    // them. The background color below is set in both cases, ready for a later switch to
    // SolidColor.
    camera->clearFlags = clearBuffer ? host::CameraClearFlags::SolidColor : host::CameraClearFlags::Depth;
    camera->backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    camera->orthographic = true;
    camera->orthographicSize = 1;
    camera->farClipPlane = 10;
    // Negative: UI widgets sit on both sides of the camera's plane.
    camera->nearClipPlane = -10;

    auto events = object->AddComponent<uikit::UIEventCamera>();
    // Drawing and input can differ. The default camera draws two layers but takes events only from
    // sivrelLayerName. Without a list both masks are equal, and reusing mask avoids a second
    // warning for an unknown layer.
    events->eventReceiverMask = culingLayers ? LayerBit(layerName, cameraName) : mask;
    events->useMouse = false;
    events->useTouch = true;
    events->useKeyboard = true;
    events->useController = false;
    object->AddComponent<Lumara::ScreenFit>();

    // Recorded last, so an exception during the setup leaves no half-built camera under this name.
    Map()[cameraName] = camera;
    return camera;
}

UICameraManager::CameraPtr UICameraManager::GetDefaultSivrelCamera() {
    if (!Alive(mDefaultUICamera))
        mDefaultUICamera = CreateUICamera(sivrelCameraName, defaultDepth, sivrelLayerName, false,
                                          std::vector<std::string>{sivrelLayerName, sivrelNoEventLayerName});
    return mDefaultUICamera;
}

void UICameraManager::SetDefaultUICamera(const std::string& cameraName, const CameraPtr& cam) {
    mDefaultUICamera = cam;
    // Replaces the entry under this name without destroying the object of the camera it held.
    Map()[cameraName] = cam;
}

UICameraManager::CameraPtr UICameraManager::GetUICameras(const std::string& cameraName) const {
    if (!mUICameraMap) return nullptr;
    auto it = mUICameraMap->find(cameraName);
    return it == mUICameraMap->end() ? nullptr : it->second;
}

std::vector<std::string> UICameraManager::GetUICameraNames() const {
    std::vector<std::string> names;
    if (mUICameraMap)
        for (const auto& [name, camera] : *mUICameraMap) names.push_back(name);
    // The names come in sorted order, as std::map iterates by key, not in order of creation.
    return names;
}

void UICameraManager::DestroyUICamera(const std::string& cameraName) {
    if (!mUICameraMap) return;
    auto it = mUICameraMap->find(cameraName);
    if (it == mUICameraMap->end()) return;
    // The object is reached through the entry, so it is destroyed before the erase. An entry whose
    // camera is already gone is just removed, which frees the name for CreateUICamera.
    if (Alive(it->second)) host::Host::Current().Destroy(it->second->Object());
    mUICameraMap->erase(it);
}

void UICameraManager::SetClearFlagsSolidColor(const CameraPtr& camera) {
    if (camera) camera->clearFlags = host::CameraClearFlags::SolidColor;
}

void UICameraManager::SetClearFlagsDepthOnly(const CameraPtr& camera) {
    if (camera) camera->clearFlags = host::CameraClearFlags::Depth;
}

}  // namespace FrameWork
