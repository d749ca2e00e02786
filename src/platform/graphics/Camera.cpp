/*
 * Answers where a camera looks and how its points map between world, viewport and screen, and
 * turns its settings into JSON and back. The point conversions build on two matrices and the pixel
 * rectangle. These are worked out anew on each call, so a change to the transform, lens or target
 * size shows at once, unless a matrix was set by hand. Static lookups list the current host's
 * enabled cameras by depth, and the rest of the code picks from that list. Rendering itself is
 * handed to CameraPass, which in turn reads Describe() for its record.
 */
#include "platform/graphics/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/graphics/CameraPass.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/host/Host.h"
#include "platform/host/JsonFields.h"

namespace host {

namespace {

// A value that is no array, or has fewer than four entries, leaves the fallback in place as a
// whole; entries past the fourth are ignored.
glm::vec4 ReadVec4(const nlohmann::json& v, glm::vec4 fallback, std::string_view field) {
    if (!v.is_array() || v.size() < 4) return fallback;
    return glm::vec4(FloatField(v[0], field), FloatField(v[1], field), FloatField(v[2], field),
                     FloatField(v[3], field));
}

nlohmann::json Vec4Json(const glm::vec4& v) {
    return {v.x, v.y, v.z, v.w};
}

nlohmann::json MatrixJson(const glm::mat4& m) {
    // Row by row, as the matrix reads on paper.
    nlohmann::json rows = nlohmann::json::array();
    // glm indexes by column first, so m[c][r] with r held fixed walks along one row. A translation
    // therefore ends up as the last number of each of the first three rows.
    for (int r = 0; r < 4; ++r) rows.push_back({m[0][r], m[1][r], m[2][r], m[3][r]});
    return rows;
}

// Zero gives 0 rather than 1, so ObliqueMatrix aims at the middle of an axis along which the plane
// does not lean.
float Sign(float v) {
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// The inverse of a perspective matrix yields a w other than 1, so the result must be divided by it
// to become a point. With w at zero there is no finite point, and the undivided vector is
// returned.
glm::vec3 Unproject(const glm::mat4& inverseProjection, const glm::vec3& ndc) {
    glm::vec4 p = inverseProjection * glm::vec4(ndc, 1.0f);
    return p.w != 0.0f ? glm::vec3(p) / p.w : glm::vec3(p);
}

}  // namespace

// AllCameras() is sorted, so among several tagged cameras the one with the lowest depth wins.
std::shared_ptr<Camera> Camera::Main() {
    for (const auto& camera : AllCameras())
        if (camera->Object()->Tag() == "MainCamera") return camera;
    return nullptr;
}

// Without a current host the list is empty. The result is a list of shared pointers of its own, so
// callers may go on using it while cameras are enabled or disabled.
std::vector<std::shared_ptr<Camera>> Camera::AllCameras() {
    auto* current = Host::CurrentOrNull();
    if (!current) return {};
    auto cameras = current->FindObjectsOfType<Camera>();
    std::erase_if(cameras, [](const auto& c) { return !c->IsActiveAndEnabled(); });
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const auto& a, const auto& b) { return a->depth < b->depth; });
    return cameras;
}

std::shared_ptr<Camera> Camera::FirstForLayer(int layer) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so the range
    // check has to come before the shift below.
    if (layer < 0 || layer > 31) return nullptr;
    // The mask is read as bits: layer 5 tests the value 32, and the default mask of -1 has all 32
    // bits set.
    for (const auto& camera : AllCameras())
        if (static_cast<unsigned>(camera->cullingMask) & (1u << layer)) return camera;
    return nullptr;
}

nlohmann::json Camera::Dump(const Host& host) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& camera : host.FindObjectsOfType<Camera>(true)) out.push_back(camera->Describe());
    return out;
}

// Gives zero by zero when there is neither a target texture nor a host; Aspect() then falls back
// to 1.
glm::vec2 Camera::TargetSize() const {
    // A camera with a target texture divides the texture, not the screen.
    if (targetTexture)
        return {static_cast<float>(targetTexture->Width()), static_cast<float>(targetTexture->Height())};
    Host* current = Host::CurrentOrNull();
    if (!current) return {0, 0};
    const AppState& app = current->App();
    return {static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight)};
}

glm::vec4 Camera::PixelRect() const {
    // The edges are clamped, not the width, so a rectangle hanging over the border loses the part
    // outside. With x = -0.25 and width 1 on an 800 pixel target, the edges become 0 and 0.75, and
    // the result starts at 0 and is 600 wide. A negative width ends as 0.
    const glm::vec2 size = TargetSize();
    const float x0 = std::clamp(rect.x, 0.0f, 1.0f), x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f);
    const float y0 = std::clamp(rect.y, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
    return {x0 * size.x, y0 * size.y, std::max(0.0f, x1 - x0) * size.x, std::max(0.0f, y1 - y0) * size.y};
}

int Camera::PixelWidth() const {
    // PixelRect() may hold fractions; lround takes the nearest whole pixel, with halves going away
    // from zero, so 2.5 becomes 3.
    return static_cast<int>(std::lround(PixelRect().z));
}

int Camera::PixelHeight() const {
    return static_cast<int>(std::lround(PixelRect().w));
}

float Camera::Aspect() const {
    // An aspect set above zero wins over the rectangle. A rectangle without height gives 1 instead
    // of a division by zero.
    if (aspect > 0) return aspect;
    const glm::vec4 pixels = PixelRect();
    return pixels.w > 0 ? pixels.z / pixels.w : 1.0f;
}

glm::mat4 Camera::WorldToCameraMatrix() const {
    if (m_worldToCamera) return *m_worldToCamera;
    // Camera space looks down -z, as is usual for view matrices.
    glm::mat4 world = Object() ? transform().LocalToWorld() : glm::mat4(1.0f);
    // The transform's forward axis is +z while view space looks down -z, so z is mirrored after
    // the inverse. A point 5 units ahead of an unscaled camera object gets a view z of -5, which
    // is why other methods negate z to get a distance.
    glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    return flip * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (m_projection) return *m_projection;
    if (orthographic) {
        // The size is half the height of the view: size 5 with an aspect of 2 shows 10 units from
        // bottom to top and 20 across.
        float h = orthographicSize;
        float w = h * Aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    // The field of view is the vertical angle in degrees; the horizontal one follows from the
    // aspect.
    return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::CalculateObliqueMatrix(const glm::vec4& clipPlane) const {
    return ObliqueMatrix(ProjectionMatrix(), clipPlane);
}

// Changes only the third row of the projection, so x, y and w stay as they were and points keep
// their place on the screen. The new row is c minus the fourth row: on the plane the dot product
// with c is 0, so z = -w, which is the near limit of a -1 to 1 depth range.
glm::mat4 Camera::ObliqueMatrix(const glm::mat4& projection, const glm::vec4& clipPlane) {
    // The far corner of the view volume opposite the plane, in camera space;
    // scaling the plane through it keeps the far plane where it was.
    const glm::vec4 q =
        glm::inverse(projection) * glm::vec4(Sign(clipPlane.x), Sign(clipPlane.y), 1.0f, 1.0f);
    const float denominator = glm::dot(clipPlane, q);
    // The plane runs through the chosen corner, so no scale can fix the depth there; the
    // projection is returned unchanged.
    if (denominator == 0.0f) return projection;
    // The corner q has a clip w of 1. Scaling the plane so that its product with q is 2 gives it a
    // depth of 2 - 1 = 1, which is the far limit.
    const glm::vec4 c = clipPlane * (2.0f / denominator);
    glm::mat4 out = projection;
    // Third row := c - fourth row.
    for (int col = 0; col < 4; ++col) out[col][2] = c[col] - out[col][3];
    return out;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix() * view;
    // A clip w of zero has no place in the viewport; the answer is then zero in all three parts,
    // distance included.
    if (clip.w == 0) return glm::vec3(0);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to 0..1, and takes the distance from view space rather than from the non-linear
    // clip depth. A point behind the camera gets a negative z.
    return glm::vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

// Working from two unprojected points instead of the eye lets perspective and orthographic
// cameras, and projections set by hand, share the same code.
std::pair<glm::vec3, glm::vec3> Camera::ViewLine(const glm::vec2& viewport) const {
    const glm::mat4 inverse = glm::inverse(ProjectionMatrix());
    const glm::vec2 ndc = viewport * 2.0f - 1.0f;
    return {Unproject(inverse, {ndc, -1.0f}), Unproject(inverse, {ndc, 1.0f})};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
    auto [nearPoint, farPoint] = ViewLine(glm::vec2(viewport));
    // The point of the line whose distance in front of the camera is z.
    const float span = farPoint.z - nearPoint.z;
    // View z is negative in front, hence the minus sign. With planes at 0.3 and 1000 and a wanted
    // distance of 10, t = (-10 + 0.3) / (-1000 + 0.3), about 0.0097. t is not clamped, so
    // distances outside the planes are extended along the line.
    const float t = span != 0.0f ? (-viewport.z - nearPoint.z) / span : 0.0f;
    const glm::vec3 view = nearPoint + (farPoint - nearPoint) * t;
    return glm::vec3(glm::inverse(WorldToCameraMatrix()) * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& viewport) const {
    const glm::vec4 pixels = PixelRect();
    // The rectangle's origin is added because screen points count from the corner of the whole
    // target: the middle of a rectangle at x 400 and 400 wide is 600.
    return {pixels.x + viewport.x * pixels.z, pixels.y + viewport.y * pixels.w, viewport.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
    const glm::vec4 pixels = PixelRect();
    // An axis on which the rectangle is empty gives 0 rather than a division by zero.
    return {pixels.z != 0 ? (screen.x - pixels.x) / pixels.z : 0.0f,
            pixels.w != 0 ? (screen.y - pixels.y) / pixels.w : 0.0f, screen.z};
}

Ray Camera::ViewportPointToRay(const glm::vec3& viewport) const {
    auto [nearPoint, farPoint] = ViewLine(glm::vec2(viewport));
    const glm::mat4 toWorld = glm::inverse(WorldToCameraMatrix());
    const glm::vec3 origin(toWorld * glm::vec4(nearPoint, 1.0f));
    const glm::vec3 through(toWorld * glm::vec4(farPoint, 1.0f));
    const glm::vec3 along = through - origin;
    const float length = glm::length(along);
    // When both points coincide there is no direction to normalise, and +z stands in.
    return {origin, length > 0 ? along / length : glm::vec3(0, 0, 1)};
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::CopyFrom(const Camera& other) {
    if (&other == this) return;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    depth = other.depth;
    orthographic = other.orthographic;
    orthographicSize = other.orthographicSize;
    fieldOfView = other.fieldOfView;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    cullingMask = other.cullingMask;
    allowHDR = other.allowHDR;
    allowMSAA = other.allowMSAA;
    useOcclusionCulling = other.useOcclusionCulling;
    allowDynamicResolution = other.allowDynamicResolution;
    aspect = other.aspect;
    rect = other.rect;
    // Copied as optionals: where the other camera has no set matrix, this one loses its own and
    // follows its transform and lens again.
    m_worldToCamera = other.m_worldToCamera;
    m_projection = other.m_projection;
    if (Object() && other.Object()) {
        transform().SetPosition(other.transform().Position());
        transform().SetRotation(other.transform().Rotation());
        Object()->SetLayer(other.Object()->Layer());
    }
}

void Camera::Render() {
    CameraPass::Render(*this, nullptr, {});
}

void Camera::RenderWithShader(std::shared_ptr<Shader> shader, const std::string& tag) {
    CameraPass::Render(*this, std::move(shader), tag);
}

void Camera::SetTargetBuffers(std::shared_ptr<RenderTexture> color, std::shared_ptr<RenderTexture> depth) {
    // A null colour texture sends the camera back to the screen. The parameter `depth` hides the
    // member of that name, which is the camera's sorting depth and is not touched here.
    targetTexture = std::move(color);
    m_depthTarget = std::move(depth);
}

std::shared_ptr<RenderTexture> Camera::DepthTarget() const {
    return m_depthTarget ? m_depthTarget : targetTexture;
}

// Starts from the saved fields and adds computed values, so it can hold more than ReadFields()
// takes back. The aspect written is the effective one, not the raw setting, which may be 0.
nlohmann::json Camera::Describe() const {
    nlohmann::json d = WriteFields();
    d["object"] = Object() ? Object()->Path() : std::string();
    d["enabled"] = IsActiveAndEnabled();
    d["aspect"] = Aspect();
    d["pixelRect"] = Vec4Json(PixelRect());
    d["worldToCameraMatrix"] = MatrixJson(WorldToCameraMatrix());
    d["worldToCameraMatrixSet"] = HasWorldToCameraMatrix();
    d["projectionMatrix"] = MatrixJson(ProjectionMatrix());
    d["projectionMatrixSet"] = HasProjectionMatrix();
    d["targetTexture"] = targetTexture ? targetTexture->Name() : std::string();
    d["forceIntoRenderTexture"] = forceIntoRenderTexture;
    nlohmann::json buffers = nlohmann::json::array();
    for (const auto& a : m_commandBuffers.Entries())
        buffers.push_back({{"event", static_cast<int>(a.event)}, {"name", a.buffer->Name()}});
    d["commandBuffers"] = buffers;
    return d;
}

// A missing key keeps the current value, so a partial description changes only what it names. A
// flag present with a type other than boolean makes the JSON library throw, with the fields above
// it already changed.
void Camera::ReadFields(const nlohmann::json& f, FieldContext&) {
    clearFlags = IntegerField(f, "clearFlags", clearFlags);
    if (f.contains("backgroundColor"))
        backgroundColor = ReadVec4(f["backgroundColor"], backgroundColor, "backgroundColor");
    depth = FloatField(f, "depth", depth);
    orthographic = f.value("orthographic", orthographic);
    orthographicSize = FloatField(f, "orthographicSize", orthographicSize);
    fieldOfView = FloatField(f, "fieldOfView", fieldOfView);
    nearClipPlane = FloatField(f, "nearClipPlane", nearClipPlane);
    farClipPlane = FloatField(f, "farClipPlane", farClipPlane);
    cullingMask = IntegerField(f, "cullingMask", cullingMask);
    allowHDR = f.value("allowHDR", allowHDR);
    allowMSAA = f.value("allowMSAA", allowMSAA);
    useOcclusionCulling = f.value("useOcclusionCulling", useOcclusionCulling);
    allowDynamicResolution = f.value("allowDynamicResolution", allowDynamicResolution);
    if (f.contains("rect")) rect = ReadVec4(f["rect"], rect, "rect");
}

// Keep the keys in step with ReadFields(): a setting written here but not read there is lost on a
// clone. The target texture, aspect and set matrices are in neither.
nlohmann::json Camera::WriteFields() const {
    return {{"clearFlags", static_cast<int>(clearFlags)},
            {"backgroundColor", Vec4Json(backgroundColor)},
            {"depth", depth},
            {"orthographic", orthographic},
            {"orthographicSize", orthographicSize},
            {"fieldOfView", fieldOfView},
            {"nearClipPlane", nearClipPlane},
            {"farClipPlane", farClipPlane},
            {"cullingMask", cullingMask},
            {"allowHDR", allowHDR},
            {"allowMSAA", allowMSAA},
            {"useOcclusionCulling", useOcclusionCulling},
            {"allowDynamicResolution", allowDynamicResolution},
            {"rect", Vec4Json(rect)}};
}

}  // namespace host
