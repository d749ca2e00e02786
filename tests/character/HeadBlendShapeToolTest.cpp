/*
 * Runs the tool on a small head built in a real host: two face renderers and two eye objects below
 * one parent. The fixture builds the head, the tool is added with its eye references, and one
 * pumped frame lets it start before anything is checked. The tests then read the shape list it
 * gathered, set weights through it, and turn the eyes about the y and x axes. The last one starts
 * it with no active renderer and expects a logged failure and empty lists.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "character/HeadBlendShapeTool.h"
#include "support/HostDriver.h"

namespace {

using LMPhysics::HeadBlendShapeTool;

// One triangle whose shapes each push all three vertices 0.1 along z at weight 100. Shapes are
// added in the order given, so a shape's index is its place in `shapes`.
std::shared_ptr<host::Mesh> FaceMesh(const std::vector<std::string>& shapes) {
    auto mesh = std::make_shared<host::Mesh>("face");
    mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    mesh->SetTriangles({0, 1, 2});
    for (const auto& s : shapes) mesh->AddBlendShapeFrame(s, 100, std::vector<glm::vec3>(3, {0, 0, 0.1f}));
    return mesh;
}

// For unit quaternions the absolute dot product is 1 only when both give the same rotation.
void ExpectRotation(const host::SceneObject& o, const glm::quat& expected) {
    // q and -q are one rotation.
    EXPECT_NEAR(std::fabs(glm::dot(o.transform().Rotation(), expected)), 1.0f, 1e-5f) << o.Name();
}

class HeadBlendShapeToolTest : public ::testing::Test {
protected:
    // Head with two face renderers (the second's mesh has one shape more)
    // and two eyes, turned at the start so the world axes differ from
    // their own.
    void SetUp() override {
        head = d.Host().CreateObject("Head");
        for (const char* name : {"Face", "Brows"}) {
            auto part = d.Host().CreateObject(name, head.get());
            auto r = part->AddComponent<host::SkinnedMeshRenderer>();
            // The list is still empty for the first renderer, so "Face" gets three shapes and
            // "Brows" four.
            r->SetSharedMesh(FaceMesh(renderers.empty()
                                          ? std::vector<std::string>{"blink", "smile", "jaw"}
                                          : std::vector<std::string>{"blink", "smile", "jaw", "pout"}));
            renderers.push_back(r);
        }
        left = d.Host().CreateObject("EyeL", head.get());
        right = d.Host().CreateObject("EyeR", head.get());
        left->transform().localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
        right->transform().localRotation = glm::angleAxis(glm::radians(-20.0f), glm::vec3(1, 0, 0));
    }
    // The eyes are assigned before the frame is pumped, because the tool starts in that frame.
    std::shared_ptr<HeadBlendShapeTool> AddTool() {
        auto tool = head->AddComponent<HeadBlendShapeTool>();
        tool->LeftEye = left;
        tool->rightEye = right;
        d.PumpFrames(1);
        return tool;
    }
    testsupport::HostDriver d{"head-blend"};
    host::ObjectPtr head, left, right;
    std::vector<std::shared_ptr<host::SkinnedMeshRenderer>> renderers;
};

TEST_F(HeadBlendShapeToolTest, ListsTheFirstMeshsShapesAndSetsOneShapeOnEveryRenderer) {
    auto tool = AddTool();
    ASSERT_EQ(tool->smRenders.size(), 2u);
    ASSERT_EQ(tool->blendDatas.size(), 3u);
    const char* names[] = {"blink", "smile", "jaw"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tool->blendDatas[static_cast<size_t>(i)].name, names[i]);
        EXPECT_EQ(tool->blendDatas[static_cast<size_t>(i)].index, i);
        EXPECT_EQ(tool->blendDatas[static_cast<size_t>(i)].value, 0);
    }
    tool->setBlend(1, 50);
    for (const auto& r : renderers) {
        EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(1), 50.0f);
        EXPECT_FLOAT_EQ(r->GetBlendShapeWeight(0), 0.0f);
    }
}

TEST_F(HeadBlendShapeToolTest, EyeTurnsSetTheOffsetFromTheStartAboutTheWorldAxes) {
    auto tool = AddTool();
    const glm::quat leftStart = left->transform().Rotation(), rightStart = right->transform().Rotation();
    // Multiplying this on the left of the start rotation turns about world axes; on the right it
    // would turn about the eye's own axes.
    auto about = [](float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); };
    const glm::vec3 up(0, 1, 0), x(1, 0, 0);
    struct Step {
        int degrees;
        float total;
    };
    // Each call sets the whole offset instead of adding to it: a second 10 still expects 10°, not
    // 20°, and −5 then means a turn back by 15°.
    for (Step s : {Step{10, 10}, Step{10, 10}, Step{-5, -5}}) {
        tool->RotateY(s.degrees);
        ExpectRotation(*left, about(s.total, up) * leftStart);
        ExpectRotation(*right, about(s.total, up) * rightStart);
    }
    EXPECT_EQ(tool->preY, -5);
    // The −15° of the last step, then back to the start of the y turns.
    tool->RotateY(0);
    ExpectRotation(*left, leftStart);
    for (Step s : {Step{20, 20}, Step{20, 20}, Step{-7, -7}}) {
        tool->RotateX(s.degrees);
        ExpectRotation(*left, about(s.total, x) * leftStart);
        ExpectRotation(*right, about(s.total, x) * rightStart);
    }
    EXPECT_EQ(tool->preX, -7);
}

TEST_F(HeadBlendShapeToolTest, WithoutASkinnedRendererTheStartFailsAndListsNothing) {
    // The renderers go inactive before the tool exists, so its start already finds none.
    for (auto& r : renderers) r->Object()->SetActive(false);
    auto tool = AddTool();
    EXPECT_TRUE(tool->blendDatas.empty());
    EXPECT_TRUE(tool->smRenders.empty());
    EXPECT_TRUE(d.LogContains("found no active skinned renderer"));
}

}  // namespace
