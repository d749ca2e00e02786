// The toolbox's screen, camera and coordinate helpers.
#include <stdexcept>

#include "platform/animation/CameraBrain.h"
#include "platform/animation/VirtualCamera.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Screen.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/lua/State.h"
#include "platform/uikit/UIEventCamera.h"
#include "script/LuaManager.h"
#include "ui/UICameraManager.h"
#include "ui/UIHelper.h"
#include "ui/UIHelperCameras.h"
#include "ui/WindowLua.h"
#include "widgets/ScreenFit.h"

namespace FrameWork {

namespace {

// The transform behind whatever the window manager answered for its root.
host::Transform* TransformOf(const luab::Value& answer) {
    // Accepts a transform, a scene object or a component, tried in that order. Anything else, a
    // destroyed object or a component without an object gives nullptr, which UIRoot reports as an
    // error.
    if (!answer.IsObject()) return nullptr;
    if (auto t = answer.As<host::Transform>()) return t.get();
    if (auto o = answer.As<host::SceneObject>()) return o->IsDestroyed() ? nullptr : &o->transform();
    if (auto c = answer.As<host::Component>()) return c->Object() ? &c->Object()->transform() : nullptr;
    return nullptr;
}

// Taking the action as a member pointer lets fitting and resetting share one lookup. A camera
// whose object has no ScreenFit is left alone.
void WithScreenFit(host::Camera* camera, void (Lumara::ScreenFit::*action)()) {
    if (!camera || !camera->Object()) return;
    if (auto fit = camera->Object()->GetComponent<Lumara::ScreenFit>()) ((*fit).*action)();
}

}  // namespace

// Hands the camera back or throws, so callers can use the result without a null test. A shared
// pointer can outlive the destruction of its camera, which is why that is tested too. A failed
// lookup reads "Failed to run 'WorldToUIPoint': there is no main camera."
std::shared_ptr<host::Camera> UIHelperCameras::Require(std::shared_ptr<host::Camera> camera,
                                                       const char* operation, const char* which) {
    if (!camera || camera->IsDestroyed())
        throw std::runtime_error(std::string("Failed to run '") + operation + "': there is no " + which +
                                 ".");
    return camera;
}

std::shared_ptr<host::Camera> UIHelperCameras::Main(const char* operation) {
    return Require(host::Camera::Main(), operation, "main camera");
}

std::shared_ptr<host::Camera> UIHelperCameras::DefaultUI(const char* operation) {
    UICameraManager* manager = UICameraManager::Instance();
    // A missing manager becomes a null camera, so both cases end in the same error.
    return Require(manager ? manager->GetDefaultSivrelCamera() : nullptr, operation, "default UI camera");
}

// The returned reference owns nothing, and the script results it came from are released on return.
// Use it at once and do not store it.
host::Transform& UIHelperCameras::UIRoot(const char* operation) {
    // The window manager's own function, called with no arguments.
    const std::string path = std::string(WindowLua::ModuleName) + ".GetUIRoot";
    // Through the Lua host when its VM is the one the windows use; a lent VM
    // (no Lua host) is called the same way.
    std::optional<std::vector<luab::Value>> results;
    luab::State* state = WindowLua::State();
    if (auto* lua = LuaManager::Instance(); lua && state && lua->GetState() == state)
        results = lua->CallFunction(path);
    else if (state)
        results = state->CallFunction(path, {});
    // No VM, a failed call, an empty answer and an unusable value all end up as a null root, so
    // one error below covers them.
    host::Transform* root = results && !results->empty() ? TransformOf(results->front()) : nullptr;
    if (!root)
        throw std::runtime_error(std::string("Failed to run '") + operation +
                                 "': the window manager reports no UI root.");
    return *root;
}

// Only records the size; the resolution changes when SetOriginalScreenResolution is called
// afterwards.
void UIHelper::SetOriginalScreenWidthAndHeight(float width, float height) {
    originalScreenWidth = width;
    originalScreenHeight = height;
}

void UIHelper::SetOriginalScreenResolution() {
    // The casts drop fractions, so 1079.9 becomes 1079 and 0.5 becomes 0, which the check below
    // refuses. Sizes that are zero or negative leave the resolution unchanged.
    const int width = static_cast<int>(originalScreenWidth);
    const int height = static_cast<int>(originalScreenHeight);
    if (width <= 0 || height <= 0) return;
    host::Screen::SetResolution(width, height, true);
}

std::shared_ptr<host::Camera> UIHelper::GetMainCamera() {
    return host::Camera::Main();
}

// Finds the camera by the names "UI Root" and "Camera", so renaming either object makes this
// return nullptr. A missing host gives nullptr too instead of an error.
std::shared_ptr<uikit::UIEventCamera> UIHelper::GetUICamera() {
    auto* hostPtr = host::Host::CurrentOrNull();
    auto root = hostPtr ? hostPtr->Find("UI Root") : nullptr;
    host::SceneObject* camera = root ? root->FindChild("Camera") : nullptr;
    return camera ? camera->GetComponent<uikit::UIEventCamera>() : nullptr;
}

// An empty `rt` clears the target, after which picking through this camera works in screen pixels
// again.
void UIHelper::SetRenderTexture(host::Camera* camera, std::shared_ptr<host::RenderTexture> rt) {
    if (camera) camera->targetTexture = std::move(rt);
}

std::shared_ptr<host::RenderTexture> UIHelper::GetCameraRenderTexture(host::Camera* camera) {
    return camera ? camera->targetTexture : nullptr;
}

void UIHelper::SetCameraDepthOnly(host::Camera* camera) {
    if (camera) camera->clearFlags = host::CameraClearFlags::Depth;
}

void UIHelper::CameraFitScreen(host::Camera* camera) {
    WithScreenFit(camera, &Lumara::ScreenFit::FitScreen);
}

void UIHelper::CameraResetRect(host::Camera* camera) {
    WithScreenFit(camera, &Lumara::ScreenFit::ResetCameraRect);
}

void UIHelper::AddFitScreen(host::Camera* camera) {
    if (camera && camera->Object()) camera->Object()->AddComponent<Lumara::ScreenFit>();
}

void UIHelper::RemoveFitScreen(host::Camera* camera) {
    if (!camera || !camera->Object()) return;
    // Destruction goes through the host; dropping the local pointer would leave the component on
    // its object.
    if (auto fit = camera->Object()->GetComponent<Lumara::ScreenFit>())
        host::Host::Current().Destroy(fit.get());
}

// Position and rotation are relative to the parent and are set even when the object has no virtual
// camera; only the field of view needs one.
void UIHelper::SettingVirtualCamera(host::SceneObject* go, const glm::vec3& position,
                                    const glm::vec3& rotation, int field) {
    if (!go) return;
    go->transform().localPosition = position;
    go->transform().SetLocalEulerAngles(rotation);
    if (auto virtualCamera = go->GetComponent<host::VirtualCamera>())
        virtualCamera->fieldOfView = static_cast<float>(field);
}

void UIHelper::EnableCameraBrain(host::SceneObject* go, bool bEnable) {
    if (!go) return;
    if (auto brain = go->GetComponent<host::CameraBrain>()) brain->SetEnabled(bEnable);
}

void UIHelper::GetBlur(int id, const luab::Value& src, float darkness, const luab::Value& CallFun) {
    // The script function takes the callback before the darkness, the reverse of this method's own
    // parameter order.
    WindowLua::CallManager("BlurTextureToRenderTexture",
                           {luab::Value(id), src, CallFun, luab::Value(darkness)});
}

// Goes from screen to world through the default UI camera, then into the UI root's local space.
// Either one missing throws.
glm::vec3 UIHelper::ScreenToUIPosition(const glm::vec3& screenPos) {
    const auto camera = UIHelperCameras::DefaultUI("ScreenToUIPosition");
    const glm::vec3 world = camera->ScreenToWorldPoint(screenPos);
    return UIHelperCameras::UIRoot("ScreenToUIPosition").InverseTransformPoint(world);
}

// Runs the steps of ScreenToUIPosition backwards: root space to world, then world to screen. It
// has to use the same camera and root for the two to undo each other.
glm::vec3 UIHelper::UIToScreenPosition(const glm::vec3& uiPos) {
    const auto camera = UIHelperCameras::DefaultUI("UIToScreenPosition");
    const glm::vec3 world = UIHelperCameras::UIRoot("UIToScreenPosition").TransformPoint(uiPos);
    return camera->WorldToScreenPoint(world);
}

// A null `worldCamera` selects the main camera, while a destroyed one throws. The two trailing
// floats are not used.
glm::vec3 UIHelper::WorldToUIPoint(const glm::vec3& Worldposition, host::Camera* worldCamera, float, float) {
    const auto camera = worldCamera
                            ? UIHelperCameras::Require(
                                  std::static_pointer_cast<host::Camera>(worldCamera->shared_from_this()),
                                  "WorldToUIPoint", "world camera")
                            : UIHelperCameras::Main("WorldToUIPoint");
    const glm::vec3 screen = camera->WorldToScreenPoint(Worldposition);
    // The z from the first projection is a depth in front of the world camera and means nothing to
    // the UI camera, so it is replaced by 0.
    return ScreenToUIPosition({screen.x, screen.y, 0.0f});
}

glm::vec3 UIHelper::UIToWorldPosition(const glm::vec3& uiPos, host::SceneObject* cameraGo, float distance) {
    const auto camera = UIHelperCameras::Require(cameraGo ? cameraGo->GetComponent<host::Camera>() : nullptr,
                                                 "UIToWorldPosition", "camera on cameraGo");
    const glm::vec3 screen = UIToScreenPosition(uiPos);
    // Only x and y carry over from the UI projection. `distance` supplies the depth, so the same
    // UI point with a larger value lands further from this camera.
    return camera->ScreenToWorldPoint({screen.x, screen.y, distance});
}

// Without a transform the point comes back unchanged, still in world space.
glm::vec3 UIHelper::ConvertWorldToLocal(host::Transform* trans, const glm::vec3& pnt) {
    return trans ? trans->InverseTransformPoint(pnt) : pnt;
}

bool UIHelper::IsMac() {
    return host::Screen::Platform() == 0;
}

}  // namespace FrameWork
