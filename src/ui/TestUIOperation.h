#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "platform/host/Component.h"

namespace host {
class Material;
class MeshFilter;
class Transform;
}  // namespace host
namespace uikit {
class UIRoot;
class UIWidget;
}  // namespace uikit

namespace FrameWork {

// A test loupe: a UI texture widget over a textured 3D object that
// magnifies the spot under it through two vectors of the object's material,
// "_BgShadingPara" (centre in texture coordinates, scale, then 1 / scale or
// the turn in degrees) and "_BgShadingMatrix" (the turn as cos, sin, -sin,
// cos). The wheel over the object scales it; dragging its middle moves it,
// dragging its outer ring turns it.
class TestUIOperation : public host::Component {
public:
    static constexpr const char* ParaName = "_BgShadingPara";
    static constexpr const char* MatrixName = "_BgShadingMatrix";

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // The drag handlers the listener calls; public for the scripts' tests.
    void OnDragStart();
    void OnDrag(glm::vec2 delta);
    void OnDragEnd();

    std::shared_ptr<host::Transform> curObj;
    std::shared_ptr<uikit::UIRoot> uiRoot;
    std::shared_ptr<host::MeshFilter> meshFilter;
    std::shared_ptr<host::Material> material;
    glm::vec3 boundMax{0.0f};
    glm::vec3 boundMin{0.0f};
    float maxSize = 1000;
    float minSize = 300;
    float maxScale = 1;
    float minScale = 0.1f;
    glm::vec3 clickPoint{0.0f};
    bool rotate = false;

private:
    glm::vec2 ManualSize() const;
    glm::vec2 ScreenToUI(glm::vec2 screen) const;
    glm::vec2 UIToScreen(glm::vec2 ui) const;
    // Whether a ray of the main camera through that screen point meets a
    // collider of `curObj` within 1000 units; the texture coordinate there.
    bool HitsObject(glm::vec2 screen, glm::vec2* coord) const;
    // The texture coordinate under the loupe's centre, (0, 0) off the object.
    glm::vec2 CoordUnderLoupe() const;
    glm::vec2 Pointer() const;
    glm::vec4 Para() const;
    void SetPara(const glm::vec4& para);
    uikit::UIWidget* Widget() const;
    int m_dragStart = 0;
    int m_drag = 0;
    int m_dragEnd = 0;
};

}  // namespace FrameWork
