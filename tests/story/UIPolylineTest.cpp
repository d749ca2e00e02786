// The drawing of one story line: segments placed from the points, the arrow
// on the last one, clearing by texture name, point editing along the axes,
// and the rebuilding of lost points from the segment objects.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/LogCapture.h"
#include "platform/host/Host.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UITexture.h"
#include "story/UIPolyline.h"
#include "support/HostDriver.h"

namespace storytest {
namespace {

using Lumara::UIPolyline;

// Points go into a UIPolyline, Buid turns them into texture objects under the line, and the tests
// read back where those objects and the arrow ended up. SetUp supplies what Buid needs: a template
// texture of height 6, the line object and an arrow hung under it. The ReverseFix tests go the
// other way, disturbing the built segments or the points and checking which points come back.
// Since the arrow is a child of the line, it is part of every child count.
class UIPolylineTest : public ::testing::Test {
protected:
    void SetUp() override {
        white = Picture("white_square");
        auto templ = d.Host().CreateObject("ActionPolyline");
        segmentTemplate = templ->AddComponent<uikit::UITexture>();
        segmentTemplate->SetMainTexture(white);
        segmentTemplate->SetHeight(6);
        auto object = d.Host().CreateObject("Line");
        line = object->AddComponent<UIPolyline>();
        line->PolylineTemplate = segmentTemplate;
        arrow = d.Host().CreateObject("Arrow", object.get())->AddComponent<uikit::UISprite>();
        line->Arrow = arrow;
    }
    // Only the name matters to these tests; the 4 by 4 size is arbitrary.
    static std::shared_ptr<host::Texture> Picture(const std::string& name) {
        auto t = std::make_shared<host::Texture>(4, 4);
        t->SetName(name);
        return t;
    }
    // The segment's centre, width and z rotation as read back.
    static std::vector<float> Placement(const uikit::UITexture& s) {
        const auto& t = s.transform();
        return {t.localPosition.x, t.localPosition.y, static_cast<float>(s.Width()), t.LocalEulerAngles().z};
    }
    static void ExpectNear(const std::vector<float>& got, const std::vector<float>& want,
                           const std::string& what) {
        // The sizes must agree before the loop indexes both lists. A failed ASSERT leaves this
        // helper only, and the calling test goes on.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-3) << what << " [" << i << "]";
    }

    // Declared first and therefore destroyed last: the host outlives the log capture and the
    // component handles below.
    testsupport::HostDriver d{"story-polyline"};
    testsupport::LogCapture logs;
    std::shared_ptr<host::Texture> white;
    std::shared_ptr<uikit::UITexture> segmentTemplate;
    std::shared_ptr<UIPolyline> line;
    std::shared_ptr<uikit::UISprite> arrow;
};

TEST_F(UIPolylineTest, SegmentsSpanTheirPointsWithTheOverlapAndTurnWithTheirDirection) {
    // The centre is the midpoint and the width is the length plus 5. From (250, 0) to (250, 120)
    // that is centre (250, 60), width 120 + 5 = 125 and a quarter turn. Two equal points still
    // give a segment, 5 wide and unturned.
    const struct {
        glm::vec2 from, to;
        std::vector<float> placement;  // centre x, y, width, z rotation read back
    } cases[] = {
        {{0, 0}, {250, 0}, {125, 0, 255, 0}},
        {{250, 0}, {250, 120}, {250, 60, 125, 90}},
        // Set as -90, read back within [0, 360).
        {{250, 120}, {250, 0}, {250, 60, 125, 270}},
        {{0, 0}, {0, 0}, {0, 0, 5, 0}},
    };
    for (const auto& c : cases) {
        // Without this the cases would add up to one long route, and there would be more than one
        // segment to check.
        line->ClearPoints();
        line->AddPoints({c.from, c.to});
        line->Buid();
        ASSERT_EQ(line->Segments().size(), 1u);
        const auto& segment = *line->Segments()[0];
        ExpectNear(Placement(segment), c.placement, "segment");
        EXPECT_EQ(segment.GetPivot(), uikit::Pivot::Center);
        EXPECT_EQ(segment.Height(), 6) << "the thickness is the template's";
        EXPECT_EQ(segment.transform().Parent(), line->Object());
        EXPECT_NE(segment.Object()->Name().find("ActionPolyline"), std::string::npos);
        // The head sits on the last point, turned along the last segment.
        EXPECT_NEAR(arrow->transform().localPosition.x, c.to.x, 1e-3);
        EXPECT_NEAR(arrow->transform().localPosition.y, c.to.y, 1e-3);
        EXPECT_NEAR(arrow->transform().LocalEulerAngles().z, c.placement[3], 1e-3);
    }
    // The computed angle is signed; 270 appears only when the transform is read back.
    EXPECT_FLOAT_EQ(UIPolyline::SegmentAngle({250, 120}, {250, 0}), -90.0f);
}

TEST_F(UIPolylineTest, ARouteDrawsOneSegmentPerPairAndTheArrowFollowsTheLastOne) {
    line->AddPoints({{0, 0}, {250, 0}, {250, 120}, {300, 120}});
    line->Buid();
    ASSERT_EQ(line->Segments().size(), 3u);
    ExpectNear(Placement(*line->Segments()[1]), {250, 60, 125, 90}, "middle");
    // From (250, 120) to (300, 120): the centre is x 275 and the width 50 + 5 = 55.
    ExpectNear(Placement(*line->Segments()[2]), {275, 120, 55, 0}, "last");
    EXPECT_NEAR(arrow->transform().localPosition.x, 300, 1e-3);
    // Building again replaces the segments rather than adding to them.
    line->Buid();
    EXPECT_EQ(line->Segments().size(), 3u);
    // The replaced segments must be gone from the line at once, or seven children would be counted
    // here.
    EXPECT_EQ(line->Object()->transform().ChildCount(), 4u);  // the arrow and three segments
}

TEST_F(UIPolylineTest, FewerThanTwoPointsLeaveNoSegmentAndHideTheArrowUntilThereAreTwo) {
    // A drawn segment and a visible arrow come first, so that the loop shows both being taken
    // away.
    line->AddPoints({{0, 0}, {10, 0}});
    line->Buid();
    for (const std::vector<glm::vec2>& points : {std::vector<glm::vec2>{}, std::vector<glm::vec2>{{5, 5}}}) {
        line->ClearPoints();
        line->AddPoints(points);
        line->Buid();
        EXPECT_TRUE(line->Segments().empty());
        EXPECT_FALSE(arrow->Object()->ActiveSelf());
        // With no segment to place, this call must simply return.
        line->UpdateLine();
    }
    // The last pass left the single point (5, 5), so this one makes a pair and brings the arrow
    // back.
    line->AddTail({30, 5});
    line->Buid();
    EXPECT_EQ(line->Segments().size(), 1u);
    EXPECT_TRUE(arrow->Object()->ActiveSelf());
}

TEST_F(UIPolylineTest, ATemplateHoldingTheLineIsRefusedRatherThanCopiedIntoItself) {
    auto outer = d.Host().CreateObject("Outer");
    // The line now sits below the object that holds its template, so a copy of that object would
    // contain the line as well.
    line->Object()->transform().SetParent(outer.get());
    auto self = outer->AddComponent<uikit::UITexture>();
    self->SetMainTexture(white);
    line->PolylineTemplate = self;
    line->AddPoints({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_THROW(line->Buid(), std::runtime_error);
    // The refusal must come before anything is created under the line.
    EXPECT_EQ(line->Object()->transform().ChildCount(), 1u) << "only the arrow";
}

TEST_F(UIPolylineTest, ClearLinesDestroysOnlySegmentTexturesInactiveOnesIncluded) {
    line->AddPoints({{0, 0}, {50, 0}, {50, 50}});
    line->Buid();
    // This object has no texture of its own. It must survive although the white texture below it
    // is destroyed, which shows that the search goes through inactive objects without removing
    // them.
    auto hidden = d.Host().CreateObject("Hidden", line->Object());
    hidden->SetActive(false);
    auto deep = d.Host().CreateObject("Deep", hidden.get())->AddComponent<uikit::UITexture>();
    deep->SetMainTexture(white);
    auto other = d.Host().CreateObject("Other", line->Object())->AddComponent<uikit::UITexture>();
    other->SetMainTexture(Picture("icon"));
    // A texture component with no picture set has no name to match, so it has to be passed over.
    auto bare = d.Host().CreateObject("Bare", line->Object())->AddComponent<uikit::UITexture>();
    // A copy, because ClearLines empties the line's own list and the old segments are still asked
    // about afterwards.
    const auto segments = line->Segments();
    line->ClearLines();
    EXPECT_TRUE(line->Segments().empty());
    for (const auto& s : segments) EXPECT_TRUE(s->Object()->IsDestroyed());
    EXPECT_TRUE(deep->Object()->IsDestroyed()) << "inactive segments go too, at once";
    EXPECT_FALSE(hidden->IsDestroyed());
    EXPECT_FALSE(other->Object()->IsDestroyed());
    EXPECT_FALSE(bare->Object()->IsDestroyed());
    EXPECT_FALSE(arrow->Object()->IsDestroyed());
    // The template shows the same picture as the segments but is not under the line, so it stays.
    EXPECT_FALSE(segmentTemplate->Object()->IsDestroyed());
}

TEST_F(UIPolylineTest, AxesAndPointEditingKeepSegmentsAxisAligned) {
    // An angle 0.05 degrees off the vertical still counts, one 0.2 degrees off does not, and both
    // 90 and 270 are vertical.
    EXPECT_TRUE(UIPolyline::IsVertical(269.95f));
    EXPECT_FALSE(UIPolyline::IsVertical(269.8f));
    EXPECT_TRUE(UIPolyline::IsVertical(90.05f));
    EXPECT_FALSE(UIPolyline::IsVertical(0.0f));
    line->AddPoints({{0, 0}, {250, 0}, {250, 120}});
    // The axis of a point is that of the segment leading to the next one.
    EXPECT_EQ(line->GetAxis(0), UIPolyline::Axis::X);
    EXPECT_EQ(line->GetAxis(1), UIPolyline::Axis::Y);
    // The last point compares with the one before it.
    EXPECT_EQ(line->GetAxis(2), UIPolyline::Axis::Y);
    // Segment 0 runs along X, so its other end takes over the new y: point 1 goes from (250, 0) to
    // (250, 40).
    line->SetPoint(0, {10, 40});
    EXPECT_EQ(line->GetPoint(0), glm::vec2(10, 40));
    EXPECT_EQ(line->GetPoint(1), glm::vec2(250, 40));
    // Segment 1 runs along Y, so this time the neighbour takes over the x: point 1 goes from (250,
    // 40) to (260, 40).
    line->SetPoint(2, {260, 200});
    EXPECT_EQ(line->GetPoint(1), glm::vec2(260, 40));
    // The new head shifts the indices up by one, so point 3 is now the old last point (260, 200).
    line->AddHead({-5, 40});
    line->RemovePoint(3);
    EXPECT_EQ(line->PointCount(), 3);
    EXPECT_EQ(line->GetPoint(0), glm::vec2(-5, 40));
    // Index 3 is one past the end of three points. Refused calls must leave the list as it was.
    EXPECT_THROW(line->GetPoint(3), std::out_of_range);
    EXPECT_THROW(line->RemovePoint(-1), std::out_of_range);
    EXPECT_EQ(line->PointCount(), 3);
}

TEST_F(UIPolylineTest, ReverseFixRebuildsLostPointsFromTheSegmentObjects) {
    const std::vector<glm::vec2> route = {{0, 0}, {250, 0}, {250, 120}, {300, 120}};
    line->AddPoints(route);
    line->Buid();
    const auto segments = line->Segments();
    // Only the points are dropped; the segment objects stay in place for ReverseFix to read.
    line->ClearPoints();
    // Slightly turned segments show that the rebuilt points place them again.
    segments[1]->transform().SetLocalEulerAngles({0, 0, 90.05f});
    segments[2]->transform().SetLocalEulerAngles({0, 0, 0.05f});
    line->ReverseFix();
    ASSERT_EQ(line->PointCount(), 4);
    // The tolerance covers the tilt: 0.05 degrees moves an end of the 120 long segment by about 60
    // * 0.0009 = 0.05.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(line->GetPoint(i).x, route[i].x, 0.5) << i;
        EXPECT_NEAR(line->GetPoint(i).y, route[i].y, 0.5) << i;
    }
    EXPECT_EQ(line->ReversedPointList, line->PointList);
    ASSERT_EQ(line->Segments(), segments) << "the same objects, found again";
    EXPECT_NEAR(segments[1]->transform().LocalEulerAngles().z, 90, 1e-3);
    EXPECT_NEAR(segments[2]->transform().LocalEulerAngles().z, 0, 1e-3);

    // One segment gives its two ends, in either direction.
    line->ClearPoints();
    // Drawn from y 120 down to 0, the line comes back as 0 to 120, so a lone segment does not keep
    // its direction.
    line->AddPoints({{250, 120}, {250, 0}});
    line->Buid();
    line->ClearPoints();
    line->ReverseFix();
    ASSERT_EQ(line->PointCount(), 2);
    EXPECT_NEAR(line->GetPoint(0).y, 0, 0.5);
    EXPECT_NEAR(line->GetPoint(1).y, 120, 0.5);
}

TEST_F(UIPolylineTest, ReverseFixOfSegmentsThatDoNotJoinLogsAndLeavesThePoints) {
    line->AddPoints({{0, 0}, {100, 0}, {100, 100}});
    line->Buid();
    // Moved far away, the second segment no longer shares an end with the first.
    line->Segments()[1]->transform().localPosition = {900, 900, 0};
    // Points unlike the drawn ones, so that any rewriting of the list would show.
    const std::vector<glm::vec2> kept = {{1, 2}, {3, 2}};
    line->PointList = kept;
    line->ReverseFix();
    EXPECT_EQ(line->PointList, kept);
    EXPECT_TRUE(logs.Contains("do not join"));

    // A third segment whose place in the rebuilt list does not exist: the
    // two first ones pair, the walk would read past the list.
    line->ClearPoints();
    line->AddPoints({{0, 0}, {100, 0}, {100, 100}, {200, 100}});
    line->Buid();
    // A copy of the template put under the line by hand, in addition to the three segments Buid
    // made.
    auto extra = d.Host().Instantiate(*segmentTemplate->Object(), line->Object());
    extra->transform().localPosition = {500, 500, 0};
    line->Segments()[0]->transform().localPosition = {700, 0, 0};
    line->PointList = kept;
    line->ReverseFix();
    EXPECT_EQ(line->PointList, kept);
}

TEST_F(UIPolylineTest, ColouringStopsAtADestroyedSegment) {
    line->AddPoints({{0, 0}, {50, 0}, {50, 50}, {90, 50}});
    line->Buid();
    const glm::vec4 red(1, 0, 0, 1);
    line->SetColor(red);
    for (const auto& s : line->Segments()) EXPECT_EQ(s->Color(), red);
    EXPECT_EQ(arrow->Color(), red);
    // The object is destroyed behind the line's back, so its entry stays in the list and the later
    // segment keeps index 2.
    d.Host().DestroyImmediate(line->Segments()[1]->Object());
    const glm::vec4 blue(0, 0, 1, 1);
    line->SetColor(blue);
    EXPECT_EQ(line->Segments()[0]->Color(), blue);
    // Colouring goes in list order and ends at the gap: segment 0 turns blue, while segment 2 and
    // the arrow keep their red.
    EXPECT_EQ(line->Segments()[2]->Color(), red);
    EXPECT_EQ(arrow->Color(), red);
    EXPECT_TRUE(
        logs.Contains("UIPolyline: a segment of mPolyLine is missing; refresh or generate the line again. "
                      "line is null:Line"));
}

}  // namespace
}  // namespace storytest
