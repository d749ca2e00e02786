#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "story/ViewRef.h"

namespace uikit {
class UITexture;
class UISprite;
}  // namespace uikit

namespace Lumara {

// One line of a story graph, drawn as straight texture segments between
// consecutive points, with an arrow head on the last point. Points are in
// the component's own coordinates. A segment's thickness is its template's
// height; its length overshoots by Extend so that corners close.
// Template fields: "Width", "Extend", "PolylineTemplate" and "Arrow" (object
// paths), "PointList" ([[x, y], ...]).
class UIPolyline : public host::Component {
public:
    enum class Axis : int32_t { X = 0, Y = 1 };
    // Main texture of the segments ClearLines removes.
    static inline const std::string kSegmentTexture = "white_square";

    int32_t Width = 10;
    int32_t Extend = 5;
    ViewRef<uikit::UITexture> PolylineTemplate;
    ViewRef<uikit::UISprite> Arrow;
    std::vector<glm::vec2> PointList;
    std::vector<glm::vec2> ReversedPointList;

    void AddHead(const glm::vec2& pt) { PointList.insert(PointList.begin(), pt); }
    void AddTail(const glm::vec2& pt) { PointList.push_back(pt); }
    void AddPoints(const std::vector<glm::vec2>& points) {
        PointList.insert(PointList.end(), points.begin(), points.end());
    }
    // Indexes outside the list throw std::out_of_range and change nothing.
    void RemovePoint(int index);
    glm::vec2 GetPoint(int index) const;
    int PointCount() const { return static_cast<int>(PointList.size()); }
    void ClearPoints() { PointList.clear(); }
    // Y when the point and its neighbour (the next one, the previous one for
    // the last point) share x, X otherwise. Needs two points.
    Axis GetAxis(int index) const;
    // Stores pt and drags the neighbour so the segment keeps its axis.
    void SetPoint(int index, const glm::vec2& pt);
    static bool IsVertical(float angle);

    // Destroys every segment texture below (inactive ones too).
    void ClearLines();
    // Makes one segment per pair of points, then places the arrow. Fewer
    // than two points leave no segments and hide the arrow.
    void Buid();
    // Re-places the existing segments on the current points.
    void UpdateLine();
    void UpdateArrow();
    // Stops, logging, at the first destroyed segment.
    void SetColor(const glm::vec4& color);
    // Rebuilds PointList from the segment children of a line whose points
    // were lost.
    void ReverseFix();

    const std::vector<std::shared_ptr<uikit::UITexture>>& Segments() const { return mPolyLine; }

    // The z rotation in degrees, 0 to 180 or 0 to -180 below the x axis.
    static float SegmentAngle(const glm::vec2& a, const glm::vec2& b);

    void ReadFields(const nlohmann::json& fields, host::FieldContext& context) override;

private:
    void Place(uikit::UITexture& segment, const glm::vec2& a, const glm::vec2& b) const;
    void CheckIndex(int index, const char* operation) const;

    std::vector<std::shared_ptr<uikit::UITexture>> mPolyLine;
    // Set when UpdateArrow hid the head for want of points.
    bool mArrowHidden = false;
};

}  // namespace Lumara
