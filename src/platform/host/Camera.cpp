/*
 * Computes a camera's view and projection matrices, maps world points to the viewport, and
 * converts its settings to and from JSON. WorldToViewportPoint chains both matrices, which are
 * computed anew from the current fields and transform on each call.
 */
#include "platform/host/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/host/JsonFields.h"

namespace host {

namespace {
// Anything but an array of at least four elements yields the fallback; extra elements are ignored.
glm::vec4 ReadVec4(const nlohmann::json& v, glm::vec4 fallback, std::string_view field) {
    if (!v.is_array() || v.size() < 4) return fallback;
    return glm::vec4(FloatField(v[0], field), FloatField(v[1], field), FloatField(v[2], field),
                     FloatField(v[3], field));
}
}  // namespace

glm::mat4 Camera::WorldToCameraMatrix() const {
    // Camera space looks down -z, as is usual for view matrices.
    glm::mat4 world = Object() ? transform().LocalToWorld() : glm::mat4(1.0f);
    // The object looks along its local +z, so z is negated after the inverse: a point 5 units
    // ahead ends up at view z -5. Without an object the result is the flip alone.
    glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    return flip * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    if (orthographic) {
        // The size is half the visible height: 5 with aspect 0.5625 gives 10 units high and 5.625
        // wide.
        float h = orthographicSize;
        float w = h * aspect;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 view = WorldToCameraMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix() * view;
    // In perspective w is the distance ahead, so it is 0 for points in the camera's own plane,
    // where the division has no result.
    if (clip.w == 0) return glm::vec3(0);
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to 0..1, so the view's centre is (0.5, 0.5). The returned z is the distance
    // ahead, negative behind the camera.
    return glm::vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z);
}

// Current values serve as defaults, so a partial object changes just what it names. A flag that is
// present but not a boolean makes value() throw.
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
}

// Keys must match those in ReadFields. aspect and rect are in neither, so a round trip does not
// carry them.
nlohmann::json Camera::WriteFields() const {
    return {{"clearFlags", static_cast<int>(clearFlags)},
            {"backgroundColor", {backgroundColor.x, backgroundColor.y, backgroundColor.z, backgroundColor.w}},
            {"depth", depth},
            {"orthographic", orthographic},
            {"orthographicSize", orthographicSize},
            {"fieldOfView", fieldOfView},
            {"nearClipPlane", nearClipPlane},
            {"farClipPlane", farClipPlane},
            {"cullingMask", cullingMask},
            {"allowHDR", allowHDR},
            {"allowMSAA", allowMSAA},
            {"useOcclusionCulling", useOcclusionCulling}};
}

}  // namespace host
