// The stand-ins the developer tools draw through: the built-in UI's text
// element and the record-only screen lines.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Asset.h"
#include "platform/host/Host.h"
#include "platform/host/LineDrawing.h"
#include "platform/host/Text.h"
#include "support/HostDriver.h"

namespace {

TEST(ToolDrawingTest, TextElementsComeFromTemplatesAndCloneWithTheirText) {
    testsupport::HostDriver d("tool-drawing");
    auto label = d.Host().InstantiateTree(
        nlohmann::json::parse(R"({"name": "Label", "components": [{"type": "Text", "text": "hello"}]})"));
    auto text = label->GetComponent<host::Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "hello");
    // Changed after the build, so the copy can only show this text if cloning reads the live
    // component and not the template.
    text->text = "changed";
    auto copy = d.Host().Instantiate(*label);
    EXPECT_EQ(copy->GetComponent<host::Text>()->text, "changed");
}

TEST(ToolDrawingTest, LineStripsAreRecordedWithTheirMaterialPassAndPoints) {
    testsupport::HostDriver d("tool-drawing");
    const host::TextAsset material("LineMat", "materials/line.mat", "");
    const std::vector<glm::vec3> strip{{0.1f, 0.25f, 0}, {0.5f, 0.75f, 0}, {1, 1, 0}};
    host::LineDrawing::DrawLineStrip(material, 2, strip);
    // One point and no points are both accepted without an error but leave no record, so the
    // single record below is that of the first call.
    host::LineDrawing::DrawLineStrip(material, 0, {strip[0]});
    host::LineDrawing::DrawLineStrip(material, 0, {});
    auto lines = d.Host().Records().OfKind("lines");
    ASSERT_EQ(lines.size(), 1u) << "fewer than two points make no segment";
    EXPECT_EQ(lines[0].what, "LineMat");
    // The pass comes first, then the points, separated by spaces, with commas between coordinates.
    EXPECT_EQ(lines[0].detail, "pass 2: 0.1,0.25,0 0.5,0.75,0 1,1,0");
    // Vectors compare exactly here, so the text must hold enough digits to give back the same
    // floats, 0.1f included. Text without points parses to an empty list.
    EXPECT_EQ(host::LineDrawing::ParsePoints(lines[0].detail), strip);
    EXPECT_TRUE(host::LineDrawing::ParsePoints("no points").empty());
}

}  // namespace
