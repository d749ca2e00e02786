// The record-only debug drawing: shapes exist only inside a drawing pass,
// and a pass asks exactly the active, enabled drawing components.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/DebugDraw.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

using host::DebugDraw;
using host::DebugShape;

class Drawer : public host::Component, public host::DebugDrawTarget {
public:
    std::vector<std::string>* order = nullptr;
    bool fail = false;
    void OnDrawDebug() override {
        if (order) order->push_back(Object()->Name());
        // Each drawer starts white, whatever the one before left.
        EXPECT_EQ(glm::vec4(1.0f), DebugDraw::Color());
        DebugDraw::SetColor({1, 0, 0, 1});
        DebugDraw::DrawLine({0, 0, 0}, {1, 0, 0});
        DebugDraw::DrawWireSphere({0, 1, 0}, 0.5f);
        DebugDraw::DrawCube({0, 0, 2}, {1, 2, 3});
        if (fail) throw std::runtime_error("drawer failed");
    }
    void OnUpdate() override { DebugDraw::DrawLine({0, 0, 0}, {0, 0, 9}); }
};

TEST(DebugDrawTest, APassRecordsWhatTheActiveDrawersDraw) {
    testsupport::HostDriver d("debugdraw");
    host::Host& h = d.Host();
    std::vector<std::string> order;
    auto add = [&](const std::string& name, host::SceneObject* parent = nullptr) {
        auto drawer = h.CreateObject(name, parent)->AddComponent<Drawer>();
        drawer->order = &order;
        return drawer;
    };
    auto first = add("first");
    add("child", first->Object());
    auto disabled = add("disabled");
    disabled->SetEnabled(false);
    auto inactive = add("inactive");
    inactive->Object()->SetActive(false);
    auto failing = add("failing");
    failing->fail = true;
    h.CreateObject("plain");

    // Drawing outside a pass (here in the frame's updates) leaves nothing.
    d.PumpFrames(2);
    EXPECT_TRUE(DebugDraw::Shapes().empty());
    EXPECT_FALSE(DebugDraw::InPass());

    const auto& shapes = DebugDraw::RunPass(h);
    EXPECT_EQ((std::vector<std::string>{"first", "child", "failing"}), order);
    ASSERT_EQ(9u, shapes.size());
    EXPECT_EQ(DebugShape::Kind::Line, shapes[0].kind);
    EXPECT_EQ(glm::vec3(1, 0, 0), shapes[0].to);
    EXPECT_EQ(glm::vec4(1, 0, 0, 1), shapes[0].color);
    EXPECT_EQ(DebugShape::Kind::WireSphere, shapes[1].kind);
    EXPECT_EQ(0.5f, shapes[1].radius);
    EXPECT_EQ(DebugShape::Kind::Cube, shapes[2].kind);
    EXPECT_EQ(glm::vec3(1, 2, 3), shapes[2].to);
    // A drawer that throws is reported and the pass goes on.
    EXPECT_TRUE(d.LogContains("drawer failed"));
    EXPECT_EQ(glm::vec4(1.0f), DebugDraw::Color());

    // The next pass starts empty.
    order.clear();
    first->Object()->SetActive(false);
    EXPECT_EQ(3u, DebugDraw::RunPass(h).size());
    EXPECT_EQ((std::vector<std::string>{"failing"}), order);
    EXPECT_EQ(2u, h.Records().Count("debugdraw.pass"));
}

}  // namespace
