// The toolbox's input state and picking of scene objects and mesh texture
// coordinates.
#include <chrono>
#include <limits>

#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventDelegate.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIWidget.h"
#include "ui/UIHelper.h"
#include "ui/UIHelperCameras.h"
#include "widgets/HyperlinkListener.h"

namespace FrameWork {

namespace {

const host::Input& CurrentInput() {
    return host::Host::Current().Input();
}

// Takes shared ownership of the caller's raw pointer, so the camera object outlives the pick. A
// null pointer goes on as an empty one, which lets Require raise the error that names the
// operation.
std::shared_ptr<host::Camera> CameraArgument(host::Camera* camera, const char* operation) {
    return UIHelperCameras::Require(
        camera ? std::static_pointer_cast<host::Camera>(camera->shared_from_this()) : nullptr, operation,
        "camera");
}

// The touch (or pointer) point scaled from the screen to the pixels the
// camera renders into, mirrored first with `flip`.
host::Ray ClickRay(const host::Camera& camera, bool flip) {
    glm::vec2 p = UIHelper::GetTouchPosition(0);
    const float screenWidth = static_cast<float>(host::Screen::Width());
    const float screenHeight = static_cast<float>(host::Screen::Height());
    // The mirroring has to come before the scaling, because it is measured against the screen's
    // width and not the texture's.
    if (flip) p.x = screenWidth - p.x;
    glm::vec2 size{screenWidth, screenHeight};
    // With a target texture the camera's pixels are the texture's. A touch at x 540 on a screen
    // 1080 wide, with a texture 512 wide, becomes 540 / 1080 * 512 = 256.
    if (camera.targetTexture)
        size = {static_cast<float>(camera.targetTexture->Width()),
                static_cast<float>(camera.targetTexture->Height())};
    const glm::vec3 q{p.x / screenWidth * size.x, p.y / screenHeight * size.y, 0.0f};
    return camera.ScreenPointToRay(q);
}

// Looks through the whole list and not just the nearest hit, so an object in front does not hide
// the named one.
bool AnyHitNamed(const std::vector<host::RaycastHit>& hits, const std::string& objName) {
    for (const auto& hit : hits)
        if (auto object = hit.Object(); object && object->Name() == objName) return true;
    return false;
}

// The hit's point in the fourth UV set of the skinned mesh on its object;
// false when there is no such mesh or the hit's triangle does not index it
// (a collider mesh other than the render mesh, a mesh without that set).
bool MirroredCoord(const host::RaycastHit& hit, glm::vec2& coord) {
    auto object = hit.Object();
    auto renderer = object ? object->GetComponent<host::SkinnedMeshRenderer>() : nullptr;
    const auto& mesh = renderer ? renderer->SharedMesh() : nullptr;
    if (!mesh || mesh->IsDestroyed() || hit.triangleIndex < 0) return false;
    const auto& uv4 = mesh->GetUVs(3);
    const std::vector<int> triangles = mesh->Triangles();
    // Each triangle owns three consecutive entries: triangle 5 uses entries 15 to 17, so the list
    // must reach past `first + 2`.
    const size_t first = static_cast<size_t>(hit.triangleIndex) * 3;
    if (first + 2 >= triangles.size()) return false;
    glm::vec2 sum{0.0f};
    for (int corner = 0; corner < 3; ++corner) {
        const int index = triangles[first + corner];
        if (index < 0 || static_cast<size_t>(index) >= uv4.size()) return false;
        // The barycentric coordinates weight the three corners. A hit with weights 0.5, 0.25 and
        // 0.25 takes half of the first corner's coordinate and a quarter of each of the others.
        sum += uv4[index] * hit.barycentricCoordinate[corner];
    }
    // Written only once all three corners have been read, so a false return leaves the caller's
    // value untouched.
    coord = sum;
    return true;
}

}  // namespace

glm::vec3 UIHelper::GetMousePosition() {
    return CurrentInput().MousePosition();
}

// An index without a matching touch falls back to the pointer position, so callers such as
// ClickRay get a point even when nothing touches the screen.
glm::vec2 UIHelper::GetTouchPosition(int index) {
    const host::Input& input = CurrentInput();
    if (index >= 0 && index < input.TouchCount()) return input.GetTouch(index).position;
    return glm::vec2(input.MousePosition());
}

// Exactly two touches count; a third finger makes this false.
bool UIHelper::CheckTwoFinger() {
    return CurrentInput().TouchCount() == 2;
}

float UIHelper::GetAxis() {
    return CurrentInput().GetAxis(host::Input::kScrollAxis);
}

bool UIHelper::UICameraInteract() {
    return uikit::UIEventCamera::isOverUI();
}

// The argument is ignored and the ray goes through the current pointer position. Hitting nothing
// gives nullptr, while a missing main camera throws.
host::ObjectPtr UIHelper::InputPosIntersectTest(const glm::vec3&) {
    const auto camera = UIHelperCameras::Main("InputPosIntersectTest");
    host::RaycastHit hit;
    if (!host::Physics::Raycast(camera->ScreenPointToRay(GetMousePosition()), hit)) return nullptr;
    return hit.Object();
}

// Casts against this one collider and not the whole scene, so other colliders in front of it do
// not block the test.
host::ObjectPtr UIHelper::InputPosIntersectCollider(host::Collider* collider) {
    if (!collider) return nullptr;
    const auto camera = UIHelperCameras::Main("InputPosIntersectCollider");
    host::RaycastHit hit;
    if (!collider->Raycast(camera->ScreenPointToRay(GetMousePosition()), hit, kColliderTestDistance))
        return nullptr;
    return hit.Object();
}

bool UIHelper::MousePositionCollideUI(uikit::UIWidget* wid, int) {
    if (!wid || !wid->Object()) return false;
    auto box = wid->Object()->GetComponent<host::BoxCollider>();
    if (!box) return false;
    // Fetched after the widget and box checks, so a null widget or one without a box collider
    // answers false even when there is no UI camera, which would throw here.
    const auto camera = UIHelperCameras::DefaultUI("MousePositionCollideUI");
    host::RaycastHit hit;
    return box->Raycast(camera->ScreenPointToRay(GetMousePosition()), hit, kPickDistance) &&
           hit.Object().get() == wid->Object();
}

// The three unnamed floats are not used. A missing or destroyed camera throws, whereas a name that
// no hit carries gives false.
bool UIHelper::UIToWorldClickEvent(host::Camera* camera, const std::string& objName, float, float, float,
                                   bool flip) {
    const auto cam = CameraArgument(camera, "UIToWorldClickEvent");
    return AnyHitNamed(host::Physics::RaycastAll(ClickRay(*cam, flip), kPickDistance), objName);
}

bool UIHelper::UIToWorldClickEventWithLayer(host::Camera* camera, const std::string& objName,
                                            const std::string& layer, float distance, float, float, float,
                                            bool flip) {
    const auto cam = CameraArgument(camera, "UIToWorldClickEventWithLayer");
    const int index = host::Host::Current().LayerTable().NameToLayer(layer);
    // An unknown layer ends here, before its negative index could reach the shift below, which is
    // undefined for negative counts.
    if (index < 0) return false;
    const host::Ray ray = ClickRay(*cam, flip);
    // The mask holds the single bit of the layer, so layer 5 gives 32 and colliders on other
    // layers are left out. The caller's `distance` takes the place of kPickDistance.
    return AnyHitNamed(host::Physics::RaycastAll(ray.origin, ray.direction, distance, 1 << index), objName);
}

// Returns (-1, -1) when no hit on a matching object yields a coordinate, so callers must check for
// that pair before using the result.
glm::vec2 UIHelper::GetHitPointTextureCoord(const std::string& objName, bool mirror, bool useInput,
                                            const glm::vec3& inputPos) {
    const auto camera = UIHelperCameras::Main("GetHitPointTextureCoord");
    const glm::vec3 screen = useInput ? inputPos : glm::vec3(GetTouchPosition(0), 0.0f);
    for (const auto& hit : host::Physics::RaycastAll(camera->ScreenPointToRay(screen), kPickDistance)) {
        auto object = hit.Object();
        if (!object || object->Name() != objName) continue;
        if (!mirror) return hit.lightmapCoord;
        // A named hit without usable mirrored coordinates does not end the search; the loop goes
        // on to the next hit.
        if (glm::vec2 coord; MirroredCoord(hit, coord)) return coord;
    }
    return {-1.0f, -1.0f};
}

// Goes the other way from GetHitPointTextureCoord: finds the mesh vertex whose texture coordinate
// lies nearest to `uvPoint` and returns its world position. It scans the whole UV set on each
// call, so the cost grows with the mesh.
glm::vec3 UIHelper::GetMeshUVPosition(host::SceneObject* go, const glm::vec2& uvPoint, bool mirror) {
    if (!go) return glm::vec3(0.0f);
    const auto started = std::chrono::steady_clock::now();
    std::shared_ptr<host::Mesh> mesh;
    if (auto filter = go->GetComponent<host::MeshFilter>()) mesh = filter->SharedMesh();
    // The skinned renderer is asked only when no mesh filter supplied a mesh.
    if (!mesh)
        if (auto renderer = go->GetComponent<host::SkinnedMeshRenderer>()) mesh = renderer->SharedMesh();
    if (!mesh || mesh->IsDestroyed()) return glm::vec3(0.0f);

    // Index 3 is the set MirroredCoord reads, so a mirrored pick and this lookup work on the same
    // coordinates.
    const auto& uvs = mesh->GetUVs(mirror ? 3 : 1);
    size_t nearest = 0;
    float best = 1.0f;
    for (size_t i = 0; i < uvs.size(); ++i) {
        const glm::vec2 d = uvs[i] - uvPoint;
        const float squared = d.x * d.x + d.y * d.y;
        // Squared distances order the same as real ones and need no root: an offset of (0.3, 0.4)
        // compares as 0.25. The strict comparison keeps the earlier vertex on a tie, and entries 1
        // or further away are never taken.
        if (squared < best) {
            best = squared;
            nearest = i;
        }
    }
    const auto& vertices = mesh->Vertices();
    const double elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    LMDebuger::LogFormat(LoggeTag::NONE, "total: {0} ms , vertices count : {1} , uv count : {2}", elapsed,
                         vertices.size(), uvs.size());
    // A mesh without vertices lands here with index 0, as does a UV set that is longer than the
    // vertex list.
    if (nearest >= vertices.size()) {
        LMDebuger::LogWarning("Failed to run 'GetMeshUVPosition' on '" + go->Name() +
                              "': the mesh has no vertex " + std::to_string(nearest) + ".");
        return glm::vec3(0.0f);
    }
    // Vertices are stored in the object's local space, so they need its transform to become world
    // positions.
    return go->transform().TransformPoint(vertices[nearest]);
}

void UIHelper::EnableGameobjectCollider(host::SceneObject* go, bool bEnable) {
    if (!go) return;
    if (auto collider = go->GetComponent<host::Collider>()) collider->SetEnabled(bEnable);
}

void UIHelper::AddDragHandler(host::SceneObject* go,
                              std::function<void(host::SceneObject*, glm::vec2)> onDrag, luab::Ref key) {
    if (!go || !onDrag) return;
    // The bindings pass the script function as `key`, next to the handler that wraps it.
    uikit::UIEventListener::Get(*go)->onDrag.Add(std::move(onDrag), std::move(key));
}

void UIHelper::BindEventDelegate(uikit::UIEventDelegateList* delegates, const luab::Ref& callback) {
    if (!delegates || !callback.IsFunction()) return;
    // The lambda holds its own copy of the reference, so the call does not depend on the caller's
    // `callback` still existing.
    delegates->Add(uikit::UIEventDelegate::Script([callback] { callback.Call(); }, callback));
}

void UIHelper::SetHyperlinkCallback(host::SceneObject* go,
                                    std::function<void(const std::string&)> onClickHyperlink) {
    if (!go) return;
    // Assignment replaces the earlier callback instead of adding to it. An object without the
    // listener is left as it is.
    if (auto listener = go->GetComponent<Lumara::HyperlinkListener>())
        listener->onClickHyperLink = std::move(onClickHyperlink);
}

}  // namespace FrameWork
