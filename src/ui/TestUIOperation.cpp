/*
 * Drives a loupe over the object `curObj`: drags move or turn it, and the wheel changes its size
 * and scale. OnStart hooks the drag events, places the loupe and fetches the material that the
 * later handlers write to. Positions are converted between screen pixels and UI units, and a
 * physics ray finds the texture point under the loupe. That point is kept in x and y of the
 * material's parameter vector and the scale in z, so each handler reads the vector back before
 * changing its own part.
 */
#include "ui/TestUIOperation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "framework/LMDebuger.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Material.h"
#include "platform/graphics/Mesh.h"
#include "platform/graphics/MeshFilter.h"
#include "platform/graphics/Renderer.h"
#include "platform/host/Host.h"
#include "platform/host/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/uikit/UIEventListener.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UIWidget.h"

namespace FrameWork {

namespace {

constexpr float kRayLength = 1000;
// The inner part of the loupe, as a share of its half width, moves it; the
// ring outside turns it.
constexpr float kMoveShare = 0.7f;

}  // namespace

uikit::UIWidget* TestUIOperation::Widget() const {
    return Object()->GetComponent<uikit::UIWidget>().get();
}

// The root set on the component wins over the toolkit's own; without either, the screen size
// serves, so one UI unit is one pixel.
glm::vec2 TestUIOperation::ManualSize() const {
    auto* root = uiRoot ? uiRoot.get() : uikit::UIRoot::Root();
    return root ? glm::vec2(root->manualWidth, root->manualHeight) : glm::vec2(uikit::UIRoot::ScreenSize());
}

// Puts the origin at the screen centre: on a 1280x720 screen with a manual size of 1920x1080,
// pixel (960, 180) gives (0.75 - 0.5, 0.25 - 0.5) times the size, which is (480, -270).
glm::vec2 TestUIOperation::ScreenToUI(glm::vec2 screen) const {
    return (screen / glm::vec2(uikit::UIRoot::ScreenSize()) - 0.5f) * ManualSize();
}

// The inverse of ScreenToUI, so (480, -270) goes back to (960, 180); the two have to change
// together.
glm::vec2 TestUIOperation::UIToScreen(glm::vec2 ui) const {
    return (ui / ManualSize() + 0.5f) * glm::vec2(uikit::UIRoot::ScreenSize());
}

// Just the one hit that Raycast reports counts, so another object reported there makes this false.
// `coord` is written on success alone, which lets a caller preset the value for a miss.
bool TestUIOperation::HitsObject(glm::vec2 screen, glm::vec2* coord) const {
    auto camera = host::Camera::Main();
    if (!camera || !curObj) return false;
    host::RaycastHit hit;
    if (!host::Physics::Raycast(camera->ScreenPointToRay({screen, 0.0f}), hit, kRayLength)) return false;
    auto object = hit.Object();
    if (!object || object.get() != curObj->Owner()) return false;
    if (coord) *coord = hit.textureCoord;
    return true;
}

// Takes the loupe's local position as UI units from the screen centre. A miss gives (0, 0), which
// cannot be told from a hit on that texture corner.
glm::vec2 TestUIOperation::CoordUnderLoupe() const {
    glm::vec2 coord(0.0f);
    const glm::vec3 centre = transform().localPosition;
    if (HitsObject(UIToScreen({centre.x, centre.y}), &coord))
        LMDebuger::Log("hit coord:" + std::to_string(coord.x) + "," + std::to_string(coord.y));
    return coord;
}

glm::vec2 TestUIOperation::Pointer() const {
    const glm::vec3 mouse = host::Host::Current().Input().MousePosition();
    return {mouse.x, mouse.y};
}

glm::vec4 TestUIOperation::Para() const {
    return material ? material->GetVector(ParaName) : glm::vec4(0.0f);
}

void TestUIOperation::SetPara(const glm::vec4& para) {
    if (material) material->SetVector(ParaName, para);
}

void TestUIOperation::OnStart() {
    auto listener = uikit::UIEventListener::Get(*Object());
    m_dragStart = listener->onDragStart.Add([this](host::SceneObject*) { OnDragStart(); });
    m_drag = listener->onDrag.Add([this](host::SceneObject*, glm::vec2 delta) { OnDrag(delta); });
    m_dragEnd = listener->onDragEnd.Add([this](host::SceneObject*) { OnDragEnd(); });
    // Without curObj the drag hooks stay in place: the loupe can still be moved, but HitsObject is
    // false, so it neither turns nor updates the material.
    if (!curObj) return;
    if (auto camera = host::Camera::Main()) {
        const glm::vec3 screen = camera->WorldToScreenPoint(curObj->Position());
        const glm::vec2 ui = ScreenToUI({screen.x, screen.y});
        transform().localPosition = {ui, 0.0f};
    }
    auto* owner = curObj->Owner();
    meshFilter = owner->GetComponent<host::MeshFilter>();
    if (auto renderer = owner->GetComponent<host::Renderer>()) material = renderer->SharedMaterial();
    if (meshFilter && meshFilter->SharedMesh()) {
        boundMax = meshFilter->SharedMesh()->GetBounds().Max();
        boundMin = meshFilter->SharedMesh()->GetBounds().Min();
    }
    // Has to come after the loupe is placed over curObj, since the ray is aimed through its local
    // position.
    const glm::vec2 coord = CoordUnderLoupe();
    if (auto* widget = Widget()) widget->SetDimensions(static_cast<int>(minSize), static_cast<int>(minSize));
    SetPara({coord, minScale, 0.0f});
}

void TestUIOperation::OnUpdate() {
    const auto& input = host::Host::Current().Input();
    if (!input.MousePresent()) return;
    const float d = input.GetAxis("Mouse ScrollWheel");
    if (d == 0 || !HitsObject(Pointer(), nullptr)) return;
    auto* widget = Widget();
    if (!widget) return;
    // The wheel step is a share of the whole range: with limits of 100 and 300, an axis value of
    // 0.1 takes a width of 100 to 120, and the clamp stops it at either limit.
    const float size =
        std::clamp(static_cast<float>(widget->Width()) + (maxSize - minSize) * d, minSize, maxSize);
    widget->SetDimensions(static_cast<int>(size), static_cast<int>(size));
    glm::vec4 para = Para();
    const float scale = std::clamp(para.z + (maxScale - minScale) * d, minScale, maxScale);
    SetPara({para.x, para.y, scale, 1.0f / scale});
    // The collider follows the new size so that the area that takes the pointer matches what is
    // drawn.
    if (auto box = Object()->GetComponent<host::BoxCollider>()) box->SetSize({size, size, 1.0f});
}

void TestUIOperation::OnDragStart() {
    clickPoint = transform().localPosition;
}

// `rotate` stays set throughout a drag once turned on; clearing it here lets the next drag move
// the loupe again.
void TestUIOperation::OnDragEnd() {
    rotate = false;
}

void TestUIOperation::OnDrag(glm::vec2 delta) {
    if (!rotate) transform().localPosition += glm::vec3(delta, 0.0f);
    if (!HitsObject(Pointer(), nullptr)) return;
    const glm::vec2 v = ScreenToUI(Pointer());
    const glm::vec2 centre(transform().localPosition);
    const float dist = glm::length(v - centre);
    auto* widget = Widget();
    const float halfWidth = widget ? static_cast<float>(widget->Width()) * 0.5f : 0.0f;
    // With a width of 200 the boundary lies 70 units from the centre. Once it is crossed, coming
    // back inside during the same drag does not move the loupe.
    if (dist > halfWidth * kMoveShare) {
        rotate = true;
        if (delta.x == 0 || delta.y == 0) return;
        // A fast drag moves further than the pointer is from the centre: the
        // ratio is kept within asin's domain, or the turn would become NaN
        // and stay in the material.
        const float ratio = std::min(1.0f, glm::length(delta) / dist);
        // A step of 50 at a distance of 100 gives asin(0.5), a turn of 30 degrees.
        float a = glm::degrees(std::asin(ratio));
        // Moving down on the right of the centre turns clockwise, as does moving up on the left;
        // both make the angle negative.
        if ((v.x > centre.x && delta.y < 0) || (v.x <= centre.x && delta.y > 0)) a = -a;
        glm::vec3 euler = transform().LocalEulerAngles();
        // fmod keeps the sign of its dividend, hence the added 360: a turn of -30 from an angle of
        // 10 gives 340, not -20.
        const float e = std::fmod(a + euler.z + 360.0f, 360.0f);
        euler.z = e;
        transform().SetLocalEulerAngles(euler);
        glm::vec4 para = Para();
        para.w = e;
        SetPara(para);
        const float r = glm::radians(e);
        // Packs a 2x2 rotation into one vector: 90 degrees gives (0, 1, -1, 0), up to rounding.
        if (material) material->SetVector(MatrixName, {std::cos(r), std::sin(r), -std::sin(r), std::cos(r)});
    } else if (!rotate) {
        const glm::vec2 coord = CoordUnderLoupe();
        glm::vec4 para = Para();
        SetPara({coord, para.z, para.w});
    }
}

// The hooks capture `this`, so a listener that outlived the component would call into a destroyed
// object if they stayed.
void TestUIOperation::OnDestroy() {
    auto listener = Object()->GetComponent<uikit::UIEventListener>();
    if (!listener) return;
    listener->onDragStart.Remove(m_dragStart);
    listener->onDrag.Remove(m_drag);
    listener->onDragEnd.Remove(m_dragEnd);
}

}  // namespace FrameWork
