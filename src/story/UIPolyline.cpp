/*
 * Turns a list of points into textured segments and back. mPolyLine runs parallel to PointList:
 * entry k spans points k and k + 1. Editing the points moves nothing on screen by itself;
 * UpdateLine re-places the segments that exist, while a changed number of points needs Buid, which
 * clears the old segments and clones new ones from the template. Both finish in UpdateArrow, which
 * turns the head along the last pair. ReverseFix works the other way, recovering points from
 * placed segments by undoing the sizing done in Place.
 */
#include "story/UIPolyline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "platform/uikit/UikitFields.h"

namespace Lumara {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Undoes the sizing in Place, where the width is the length plus Extend: half the width less half
// of Extend leads from the centre back to a point. With Extend 5, points at x 0 and 100 give width
// 105 and centre 50; half is then 50 and the ends come out as 0 and 100. An angle that is not
// vertical is treated as horizontal.
glm::vec2 LowEnd(const glm::vec2& centre, float width, float angle, float extend) {
    const float half = width / 2 - extend / 2;
    return UIPolyline::IsVertical(angle) ? glm::vec2(centre.x, centre.y - half)
                                         : glm::vec2(centre.x - half, centre.y);
}
glm::vec2 HighEnd(const glm::vec2& centre, float width, float angle, float extend) {
    const float half = width / 2 - extend / 2;
    return UIPolyline::IsVertical(angle) ? glm::vec2(centre.x, centre.y + half)
                                         : glm::vec2(centre.x + half, centre.y);
}

// The shared pointers in mPolyLine can outlast the scene objects, so a non-null entry still has to
// be checked for destruction.
bool Alive(const std::shared_ptr<uikit::UITexture>& segment) {
    return segment && !segment->IsDestroyed() && segment->Object() && !segment->Object()->IsDestroyed();
}

}  // namespace

void UIPolyline::CheckIndex(int index, const char* operation) const {
    if (index < 0 || index >= PointCount())
        throw std::out_of_range(std::string("UIPolyline.") + operation + ": point " + std::to_string(index) +
                                " is outside the " + std::to_string(PointCount()) + " points of '" + Name() +
                                "'.");
}

void UIPolyline::RemovePoint(int index) {
    CheckIndex(index, "RemovePoint");
    PointList.erase(PointList.begin() + index);
}

glm::vec2 UIPolyline::GetPoint(int index) const {
    CheckIndex(index, "GetPoint");
    return PointList[static_cast<size_t>(index)];
}

// The comparison is exact, and two points on the same spot count as Y. For (0,0), (0,50), (80,50),
// point 0 gives Y, while points 1 and 2 both look at the last segment and give X.
UIPolyline::Axis UIPolyline::GetAxis(int index) const {
    CheckIndex(index, "GetAxis");
    if (PointCount() < 2)
        throw std::out_of_range("UIPolyline.GetAxis: '" + Name() + "' has fewer than two points.");
    const int other = index == PointCount() - 1 ? index - 1 : index + 1;
    return PointList[static_cast<size_t>(index)].x == PointList[static_cast<size_t>(other)].x ? Axis::Y
                                                                                              : Axis::X;
}

void UIPolyline::SetPoint(int index, const glm::vec2& pt) {
    // Read before pt is stored: afterwards the moved point would be compared with a neighbour not
    // yet dragged.
    const Axis axis = GetAxis(index);
    PointList[static_cast<size_t>(index)] = pt;
    const size_t other = static_cast<size_t>(index == PointCount() - 1 ? index - 1 : index + 1);
    // With (0,0) and (100,0), setting point 0 to (10,20) finds axis X and moves the neighbour to
    // (100,20).
    if (axis == Axis::Y)
        PointList[other].x = pt.x;
    else
        PointList[other].y = pt.y;
}

// Expects angles in the 0 to 360 form: 270 matches, but the equal turn -90 does not.
bool UIPolyline::IsVertical(float angle) {
    return std::fabs(angle - 90.0f) < 0.1f || std::fabs(angle - 270.0f) < 0.1f;
}

// acos yields only 0 to 180, so the sign is taken from y: (0,0) to (0,-10) has cosine 0, hence 90,
// and becomes -90. Coinciding points have no direction and give 0 instead of a division by zero.
float UIPolyline::SegmentAngle(const glm::vec2& a, const glm::vec2& b) {
    const glm::dvec2 d = glm::dvec2(b) - glm::dvec2(a);
    const double length = glm::length(d);
    if (length < 1e-15) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const double cosine = std::clamp(d.x / length, -1.0, 1.0);
    const double degrees = std::acos(cosine) * 180.0 / kPi;
    return static_cast<float>(b.y < a.y ? -degrees : degrees);
}

void UIPolyline::ClearLines() {
    mPolyLine.clear();
    auto* self = Object();
    if (!self) return;
    // Gathered in full before anything is destroyed, so the child lists are not changed while they
    // are walked.
    std::vector<std::shared_ptr<uikit::UITexture>> found;
    for (const auto& child : self->transform().Children()) child->GetComponentsInChildren(found, true);
    auto& host = host::Host::Current();
    for (const auto& texture : found) {
        auto* object = texture->Object();
        if (!object || object->IsDestroyed()) continue;
        auto picture = texture->mainTexture();
        // A segment is recognised by its texture's name, not by mPolyLine, so leftovers the list
        // has lost go too. The template must use that texture for its copies to be found here.
        if (picture && picture->Name() == kSegmentTexture) host.DestroyImmediate(object);
    }
}

// For (0,0) to (30,40) with Extend 5 the length is 50, so the segment is 55 wide, centred on
// (15,20) and turned about 53 degrees. Half of Extend sticks out past each point.
void UIPolyline::Place(uikit::UITexture& segment, const glm::vec2& a, const glm::vec2& b) const {
    auto& t = segment.transform();
    const glm::vec2 mid = (a + b) * 0.5f;
    t.localPosition = {mid.x, mid.y, 0.0f};
    segment.SetPivot(uikit::Pivot::Center);
    const double length = glm::length(glm::dvec2(b) - glm::dvec2(a));
    // Kept within the widget's range: points far apart, or a negative
    // overlap, must not overflow or turn the width negative.
    const double width = std::isfinite(length) ? static_cast<double>(Extend) + std::trunc(length) : Extend;
    segment.SetWidth(static_cast<int>(std::clamp(width, 0.0, static_cast<double>(INT32_MAX))));
    t.SetLocalEulerAngles({0.0f, 0.0f, SegmentAngle(a, b)});
}

void UIPolyline::Buid() {
    ClearLines();
    // The old segments are already gone here, so a throw below leaves the line empty rather than
    // as it was.
    auto templ = PolylineTemplate.Get();
    if (PointList.size() >= 2 && !templ)
        throw std::runtime_error("UIPolyline.Buid: '" + Name() + "' has no PolylineTemplate.");
    // A template holding the line itself would copy every segment made so
    // far into each new one.
    for (const host::SceneObject* up = Object(); templ && up; up = up->transform().Parent())
        if (up == templ->Object())
            throw std::runtime_error("UIPolyline.Buid: the PolylineTemplate of '" + Name() +
                                     "' contains the line.");
    for (size_t k = 0; PointList.size() >= 2 && k + 1 < PointList.size(); ++k) {
        // Parented to this object, so that the points can serve directly as local positions.
        auto made = host::Host::Current().Instantiate(*templ->Object(), Object());
        auto segment = made->GetComponent<uikit::UITexture>();
        Place(*segment, PointList[k], PointList[k + 1]);
        mPolyLine.push_back(std::move(segment));
    }
    UpdateArrow();
}

// Stops at the shorter of the two lists and neither makes nor removes segments; destroyed ones are
// skipped without losing the pairing of index and points.
void UIPolyline::UpdateLine() {
    for (size_t k = 0; k < mPolyLine.size() && k + 1 < PointList.size(); ++k)
        if (Alive(mPolyLine[k])) Place(*mPolyLine[k], PointList[k], PointList[k + 1]);
    UpdateArrow();
}

void UIPolyline::UpdateArrow() {
    auto arrow = Arrow.Get();
    if (!arrow) return;
    auto* object = arrow->Object();
    if (PointList.size() < 2) {
        // The head needs a last segment to point along.
        mArrowHidden = mArrowHidden || object->ActiveSelf();
        object->SetActive(false);
        return;
    }
    // Shows only a head that this method hid; one already inactive when the points ran short stays
    // inactive.
    if (mArrowHidden) {
        object->SetActive(true);
        mArrowHidden = false;
    }
    const glm::vec2& last = PointList.back();
    const glm::vec2& before = PointList[PointList.size() - 2];
    // Set in world space, so the head need not be a child of the line.
    arrow->transform().SetPosition(transform().TransformPoint({last.x, last.y, 0.0f}));
    arrow->transform().SetLocalEulerAngles({0.0f, 0.0f, SegmentAngle(before, last)});
}

void UIPolyline::SetColor(const glm::vec4& color) {
    for (const auto& segment : mPolyLine) {
        if (!Alive(segment)) {
            FrameWork::LMDebuger::LogError(
                "UIPolyline: a segment of mPolyLine is missing; refresh or generate the line again. line is "
                "null:" +
                Name());
            return;
        }
        segment->SetColor(color);
    }
    if (auto arrow = Arrow.Get()) arrow->SetColor(color);
}

void UIPolyline::ReverseFix() {
    ReversedPointList.clear();
    mPolyLine.clear();
    // Child order becomes segment order, so matching children must follow one another along the
    // line.
    for (const auto& child : Object()->transform().Children())
        if (child->Name().find("ActionPolyline") != std::string::npos)
            if (auto segment = child->GetComponent<uikit::UITexture>()) mPolyLine.push_back(segment);
    const float e = static_cast<float>(Extend);
    struct Ends {
        glm::vec2 low, high;
    };
    std::vector<Ends> ends;
    for (const auto& segment : mPolyLine) {
        const auto& t = segment->transform();
        const glm::vec2 centre(t.localPosition.x, t.localPosition.y);
        const float angle = t.LocalEulerAngles().z;
        const auto w = static_cast<float>(segment->Width());
        ends.push_back({LowEnd(centre, w, angle, e), HighEnd(centre, w, angle, e)});
    }
    std::vector<glm::vec2>& out = ReversedPointList;
    // Recovered ends are slightly off because Place drops the fraction of the length; with Extend
    // 5, ends less than 6 apart count as one point.
    auto near = [e](const glm::vec2& a, const glm::vec2& b) { return glm::distance(a, b) < e + 1; };
    if (ends.size() == 1) {
        out = {ends[0].low, ends[0].high};
    } else if (ends.size() >= 2) {
        // The end shared by the first two segments becomes the middle point. Segments
        // (0,0)-(100,0) and (100,0)-(100,50) match on p01 and p10, giving (0,0), (100,0),
        // (100,50).
        const auto& [p00, p01] = ends[0];
        const auto& [p10, p11] = ends[1];
        // Every test that holds adds its points, as the saved lines expect.
        if (near(p00, p10)) out.insert(out.end(), {p01, p10, p11});
        if (near(p00, p11)) out.insert(out.end(), {p01, p11, p10});
        if (near(p01, p10)) out.insert(out.end(), {p00, p01, p11});
        if (near(p01, p11)) out.insert(out.end(), {p00, p01, p10});
        // Segment k starts at point k, so whichever of its ends is not the known point is
        // appended. The size check fails only when the first two segments did not join, since a
        // match leaves at least three points.
        for (size_t k = 2; k < ends.size(); ++k) {
            if (k >= out.size()) {
                FrameWork::LMDebuger::LogError("UIPolyline: the segments of " + Name() +
                                               " do not join; its points are left as they were.");
                ReversedPointList.clear();
                return;
            }
            out.push_back(near(out[k], ends[k].low) ? ends[k].high : ends[k].low);
        }
        if (out.empty()) {
            FrameWork::LMDebuger::LogError("UIPolyline: the segments of " + Name() +
                                           " do not join; its points are left as they were.");
            return;
        }
    }
    // With no matching children this empties PointList, and UpdateLine then hides the arrow.
    PointList = ReversedPointList;
    UpdateLine();
}

void UIPolyline::ReadFields(const nlohmann::json& fields, host::FieldContext& context) {
    Component::ReadFields(fields, context);
    ReadIntField(fields, "Width", Width);
    ReadIntField(fields, "Extend", Extend);
    ReadRefField(fields, "PolylineTemplate", context, PolylineTemplate);
    ReadRefField(fields, "Arrow", context, Arrow);
    if (auto it = fields.find("PointList"); it != fields.end()) {
        if (!it->is_array()) throw std::invalid_argument("Failed to read 'PointList': it must be an array.");
        PointList.clear();
        for (const auto& p : *it) {
            glm::vec2 v(0.0f);
            // ReadVec2 looks a value up by field name, so each bare entry is wrapped in an object
            // first.
            uikit::ReadVec2(nlohmann::json{{"p", p}}, "p", v);
            PointList.push_back(v);
        }
    }
}

}  // namespace Lumara
