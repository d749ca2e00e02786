// The toolbox's scene-object and camera operations over a real host: the
// child searches, the destroy and layer walks, components by name, and the
// mirror-camera computation.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AppStart.h"
#include "app/CameraMatrices.h"
#include "app/UtilCamera.h"
#include "app/UtilObjects.h"
#include "platform/graphics/Camera.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/postfx/PostProcessLayer.h"
#include "render/AmbientLight.h"
#include "update/UnZipThread.h"
#include "support/HostDriver.h"

namespace apptest {
namespace {

using FrameWork::UtilCamera;
using FrameWork::UtilObjects;

// Notes the names of the objects it is destroyed with.
class DestroyProbe : public host::Component {
public:
    // Shared by all probes and outliving them, since each probe goes with its object; SetUp
    // empties it so that no test sees names from an earlier one.
    static inline std::vector<std::string> destroyed;
    void OnDestroy() override { destroyed.push_back(Object()->Name()); }
};

// Stands for a component that is known to the host by a registered name; the flag shows that
// adding it this way still runs OnCreate.
class Spinner : public host::Component {
public:
    bool created = false;
    void OnCreate() override { created = true; }
};

class ToolboxObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { DestroyProbe::destroyed.clear(); }

    // Root
    //   A / A1 / Target / Leaf
    //   B / Target
    //   C / Target
    host::ObjectPtr Tree() {
        // Only the Target below A gets a Leaf. The three equal names at different depths let a
        // search show by its result which way it went.
        const nlohmann::json target = {{"name", "Target"}, {"children", {{{"name", "Leaf"}}}}};
        return Host().InstantiateTree(
            {{"name", "Root"},
             {"children",
              {{{"name", "A"}, {"children", {{{"name", "A1"}, {"children", {target}}}}}},
               {{"name", "B"}, {"children", {{{"name", "Target"}}}}},
               {{"name", "C"}, {"children", {{{"name", "Target"}}}}}}}});
    }
    host::Host& Host() { return driver.Host(); }

    testsupport::HostDriver driver{"toolbox-objects"};
};

// For Target, FindChild tries the path directly below Root, fails, and goes down through A and A1
// before it looks at B, giving Root/A/A1/Target. RecursiveFindChild finishes a level before the
// next: A, B and C, then A1 and B's Target, so the shallower Root/B/Target wins. It also compares
// the starting object itself, which is why Root finds Root there and nothing with FindChild.
TEST_F(ToolboxObjectsTest, FindChildGoesDepthFirstAndRecursiveFindChildBreadthFirst) {
    auto root = Tree();
    struct Case {
        const char* name;
        std::string found;
        std::string recursive;
    };
    const std::vector<Case> cases{
        // The direct path fails first; the first subtree's deep hit wins.
        {"Target", "Root/A/A1/Target", "Root/B/Target"},
        // A path is only a path for FindChild; the other matches names.
        {"A1/Target", "Root/A/A1/Target", ""},
        // Found below a child only through the recursion.
        {"Target/Leaf", "Root/A/A1/Target/Leaf", ""},
        {"Leaf", "Root/A/A1/Target/Leaf", "Root/A/A1/Target/Leaf"},
        {"Root", "", "Root"},
        {"Nowhere", "", ""},
    };
    for (const auto& c : cases) {
        auto found = UtilObjects::FindChild(root.get(), c.name);
        auto recursive = UtilObjects::RecursiveFindChild(root.get(), c.name);
        EXPECT_EQ(found ? found->Path() : "", c.found) << c.name;
        EXPECT_EQ(recursive ? recursive->Path() : "", c.recursive) << c.name;
    }
    EXPECT_THROW(UtilObjects::FindChild(nullptr, "A"), std::invalid_argument);
    EXPECT_THROW(UtilObjects::RecursiveFindChild(nullptr, "A"), std::invalid_argument);
}

// Both resolve the path from one fixed place without searching deeper. Child starts at the object,
// so Target is not found from A although it lies two levels down; Peer starts at the parent, so
// B/Target from A means Root/B/Target.
TEST_F(ToolboxObjectsTest, ChildSearchesBelowTheObjectAndPeerBelowItsParent) {
    auto root = Tree();
    auto* a = root->FindChild("A");
    EXPECT_EQ(UtilObjects::Child(a, "A1/Target")->Path(), "Root/A/A1/Target");
    EXPECT_EQ(UtilObjects::Child(a, "Target"), nullptr);  // direct children only
    EXPECT_EQ(UtilObjects::Peer(a, "B/Target")->Path(), "Root/B/Target");
    EXPECT_EQ(UtilObjects::Peer(root.get(), "A"), nullptr);  // a root has no parent
    EXPECT_THROW(UtilObjects::Child(nullptr, "A"), std::invalid_argument);
}

TEST_F(ToolboxObjectsTest, ClearChildDestroysFromTheLastChildAndSetObjLayerReachesEveryDescendant) {
    auto root = Tree();
    auto other = Host().CreateObject("Other");
    // Probes sit on the three direct children only, so the list below holds their order of
    // destruction and nothing from deeper levels.
    for (const char* name : {"A", "B", "C"}) root->FindChild(name)->AddComponent<DestroyProbe>();

    UtilObjects::SetObjLayer(root.get(), 5);
    // An explicit stack visits the whole tree, starting with the root because the layer has to
    // change on the object itself too. The raw pointers stay valid as nothing is destroyed until
    // the walk is over.
    std::vector<host::SceneObject*> walk{root.get()};
    while (!walk.empty()) {
        auto* object = walk.back();
        walk.pop_back();
        EXPECT_EQ(object->Layer(), 5) << object->Path();
        for (const auto& child : object->transform().Children()) walk.push_back(child.get());
    }
    EXPECT_EQ(other->Layer(), 0);
    EXPECT_THROW(UtilObjects::SetObjLayer(nullptr, 5), std::invalid_argument);

    UtilObjects::ClearChild(root.get());
    UtilObjects::ClearChild(nullptr);  // nothing to clear
    // Reading the results a frame later makes the check hold whether children go at once or at the
    // end of the frame.
    driver.PumpFrames(1);
    EXPECT_EQ(DestroyProbe::destroyed, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(root->transform().ChildCount(), 0u);
    EXPECT_FALSE(root->IsDestroyed());
}

TEST_F(ToolboxObjectsTest, AddComponentByRegisteredNameAndAnUnknownNameRaises) {
    // The registry key is the two name parts joined by a dot: Game and Spinner are looked up as
    // Game.Spinner. An unknown class and an unknown first part fail alike.
    Host().Registry().Register<Spinner>("Game.Spinner");
    auto go = Host().CreateObject("Go");
    auto added = std::dynamic_pointer_cast<Spinner>(UtilObjects::AddComponent(go.get(), "Game", "Spinner"));
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->created);
    EXPECT_EQ(go->GetComponent<Spinner>(), added);

    EXPECT_THROW(UtilObjects::AddComponent(go.get(), "Game", "Missing"), std::invalid_argument);
    EXPECT_THROW(UtilObjects::AddComponent(go.get(), "Other", "Spinner"), std::invalid_argument);
    EXPECT_THROW(UtilObjects::AddComponent(nullptr, "Game", "Spinner"), std::invalid_argument);
    // Still only the Spinner: none of the failed calls left a component behind.
    EXPECT_EQ(go->GetComponents<host::Component>().size(), 1u);

    // The application's own registrations: the archive extractor by its script name.
    FrameWork::AppStart::RegisterComponents(Host().Registry());
    auto unzip = std::dynamic_pointer_cast<FrameWork::UnZipThread>(
        UtilObjects::AddComponent(go.get(), "FrameWork", "UnZipThread"));
    EXPECT_TRUE(unzip);
}

TEST_F(ToolboxObjectsTest, TransformsResetRotateAndCopyUnderAParent) {
    auto root = Tree();
    auto* a = root->FindChild("A");
    a->transform().localPosition = {1, 2, 3};
    a->transform().localScale = {2, 2, 2};
    // The arguments run x, y, z, w. With the sine and cosine of 45 degrees in y and w this is a 90
    // degree turn about the y axis.
    UtilObjects::SetTransformRotate(0, 0.7071068f, 0, 0.7071068f, a);
    EXPECT_NEAR(a->transform().localRotation.y, 0.7071068f, 1e-6f);
    EXPECT_NEAR(a->transform().localRotation.w, 0.7071068f, 1e-6f);
    UtilObjects::ResetTransform(a);
    EXPECT_EQ(a->transform().localPosition, glm::vec3(0.0f));
    EXPECT_EQ(a->transform().localScale, glm::vec3(1.0f));
    // glm's constructor takes w first, so this is the identity rotation.
    EXPECT_EQ(a->transform().localRotation, glm::quat(1, 0, 0, 0));
    UtilObjects::ResetTransform(nullptr);
    UtilObjects::SetTransformRotate(0, 0, 0, 1, nullptr);

    auto copy = UtilObjects::Instantiate(a, root->FindChild("C"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform().Parent(), root->FindChild("C"));
    EXPECT_TRUE(copy->FindChild("A1/Target/Leaf"));
}

// Parallel means that the absolute dot product of the normalised vectors passes a limit, which
// these cases place between 0.894 and 0.958, or an angle between about 17 and 27 degrees.
TEST(ToolboxVectorTest, Vector3IsParallelWithinTheTolerance) {
    struct Case {
        glm::vec3 left, right;
        bool parallel;
    };
    const std::vector<Case> cases{
        {{1, 0, 0}, {-2, 0, 0}, true},     // opposite counts
        {{0, 0, 3}, {0, 0, 0.5f}, true},   // lengths do not matter
        {{1, 0, 0}, {1, 0.5f, 0}, false},  // |dot| about 0.894
        {{1, 0, 0}, {1, 0.3f, 0}, true},   // |dot| about 0.958
        {{1, 0, 0}, {0, 1, 0}, false},
        {{0, 0, 0}, {1, 0, 0}, false},  // a zero vector is parallel to nothing
        {{0, 0, 0}, {0, 0, 0}, false},
        {{0, 1e-6f, 0}, {0, 1, 0}, false},  // too short to have a direction
    };
    for (const auto& c : cases)
        EXPECT_EQ(UtilObjects::Vector3IsParallel(c.left, c.right), c.parallel)
            << c.left.x << "," << c.left.y << "," << c.left.z << " / " << c.right.x << "," << c.right.y << ","
            << c.right.z;
}

TEST(ToolboxCameraMathTest, ReflectionMatrixMirrorsPointsInThePlane) {
    const float h = 2.5f;
    glm::mat4 m(0.0f);
    // The plane holds its normal n and a distance d with dot(n, p) + d = 0, so y = h gives d = -h.
    // With h = 2.5 the point at y = 7 lands on 2 * 2.5 - 7 = -2, and the one at y = h stays where
    // it is.
    UtilCamera::CalculateReflectionMatrix(m, glm::vec4(0, 1, 0, -h));
    for (const glm::vec3 p : {glm::vec3(0, 0, 0), glm::vec3(1, 7, -3), glm::vec3(-4, h, 2)}) {
        const glm::vec3 r = glm::vec3(m * glm::vec4(p, 1.0f));
        EXPECT_NEAR(r.x, p.x, 1e-5f);
        EXPECT_NEAR(r.y, 2 * h - p.y, 1e-5f);
        EXPECT_NEAR(r.z, p.z, 1e-5f);
    }
    // Any plane: x = 1 maps x to 2 - x, and directions lose their normal part.
    UtilCamera::CalculateReflectionMatrix(m, glm::vec4(1, 0, 0, -1));
    EXPECT_NEAR((m * glm::vec4(3, 1, 1, 1)).x, -1.0f, 1e-5f);
    // A w of 0 leaves out the translation, so only the sign of the normal part turns.
    EXPECT_NEAR((m * glm::vec4(1, 0, 0, 0)).x, -1.0f, 1e-5f);
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST(ToolboxCameraMathTest, CameraSpacePlaneOffsetsAlongTheNormal) {
    // An identity view: camera space is world space.
    const glm::vec4 plane = UtilCamera::CameraSpacePlane(glm::mat4(1.0f), {0, 2, 0}, {0, 3, 0}, -1.0f, 0.5f);
    // The signed normal is (0, -1, 0) and the offset point (0, 3.5, 0), so w is -(3.5 * -1) = 3.5.
    EXPECT_NEAR(plane.y, -1.0f, 1e-6f);  // normalised, then turned by the side sign
    // The normal is scaled before it offsets: 2 + 3 * 0.5 = 3.5.
    EXPECT_NEAR(plane.w, 3.5f, 1e-5f);
}

TEST_F(ToolboxObjectsTest, MirrorCameraStaysPutWhenPlacedEveryFrame) {
    auto mainObject = Host().CreateObject("Main");
    auto mirrorObject = Host().CreateObject("Mirror");
    auto main = mainObject->AddComponent<host::Camera>();
    auto mirror = mirrorObject->AddComponent<host::Camera>();
    mainObject->transform().SetPosition({1, 5, -3});
    mirrorObject->transform().SetPosition({9, 9, 9});
    const float height = 1.0f, clipOffset = 0.07f;

    std::vector<glm::vec3> placed;
    for (int i = 0; i < 3; ++i) {
        // Each position has to be worked out from the main camera alone. Reflecting the mirror's
        // own last position would flip it to the other side on every second call.
        UtilCamera::CalulateReflectionCamra(main.get(), mirror.get(), clipOffset, 500.0f, height);
        placed.push_back(mirrorObject->transform().Position());
    }
    for (const auto& p : placed) {
        EXPECT_NEAR(p.x, 1.0f, 1e-5f);
        // The plane lies 0.001 above the given height: 2 * 1.001 - 5 = -2.998.
        EXPECT_NEAR(p.y, 2 * (height + 0.001f) - 5, 1e-4f);
        EXPECT_NEAR(p.z, -3.0f, 1e-5f);
    }

    // The mirror sees a point of the plane where the main camera sees it,
    // and its near plane lies on the plane raised by the clip offset.
    auto matrices = mirrorObject->GetComponent<FrameWork::CameraMatrices>();
    ASSERT_TRUE(matrices && matrices->hasWorldToCamera && matrices->hasProjection);
    // Reflection leaves a point of the plane in place, so both views must give it the same
    // coordinates.
    const glm::vec4 onPlane(0.5f, height + 0.001f, 10, 1);
    const glm::vec4 seenByMain = main->WorldToCameraMatrix() * onPlane;
    const glm::vec4 seenByMirror = matrices->worldToCameraMatrix * onPlane;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(seenByMirror[i], seenByMain[i], 1e-3f);
    const glm::vec4 onClip(-0.5f, height + clipOffset, 12, 1);
    const glm::vec4 clip = matrices->projectionMatrix * (matrices->worldToCameraMatrix * onClip);
    ASSERT_GT(clip.w, 0.0f);
    EXPECT_NEAR(clip.z / clip.w, -1.0f, 1e-3f);

    EXPECT_THROW(UtilCamera::CalulateReflectionCamra(nullptr, mirror.get(), 0, 0, 0), std::invalid_argument);
}

TEST_F(ToolboxObjectsTest, CameraClearsLightAndPostProcessingSwitches) {
    auto cameraObject = Host().CreateObject("Cam");
    auto camera = cameraObject->AddComponent<host::Camera>();
    UtilCamera::SetSolidColorCamera(camera.get());
    EXPECT_EQ(camera->clearFlags, host::CameraClearFlags::SolidColor);
    UtilCamera::SetDepthCamera(camera.get());
    EXPECT_EQ(camera->clearFlags, host::CameraClearFlags::Depth);
    UtilCamera::SetSolidColorCamera(nullptr);
    UtilCamera::SetDepthCamera(nullptr);

    UtilCamera::SetEnvironmentLightIntensity(0.4f);
    EXPECT_FLOAT_EQ(UtilCamera::GetEnvironmentLightIntensity(), 0.4f);
    EXPECT_FLOAT_EQ(FrameWork::AmbientLight::Intensity(), 0.4f);

    auto layer = cameraObject->AddComponent<postfx::PostProcessLayer>();
    // Counted from here because only a change of state may leave a record: the call that finds the
    // layer on adds none, and the two that switch it off add one.
    const size_t before = Host().Records().Count("postfx");
    UtilCamera::EnabledPostProcessing(cameraObject.get(), true);  // already on
    EXPECT_EQ(Host().Records().Count("postfx"), before);
    UtilCamera::EnabledPostProcessing(cameraObject.get(), false);
    UtilCamera::EnabledPostProcessing(cameraObject.get(), false);
    EXPECT_FALSE(layer->Enabled());
    EXPECT_EQ(Host().Records().Count("postfx", "disabled"), 1u);
    UtilCamera::EnabledPostProcessing(Host().CreateObject("Plain").get(), true);  // no layer: nothing
    EXPECT_THROW(UtilCamera::EnabledPostProcessing(nullptr, true), std::invalid_argument);
    // The intensity is kept outside the fixture and outlives it, so it is set to 1 for tests that
    // follow in the same process.
    FrameWork::AmbientLight::SetIntensity(1.0f);
}

}  // namespace
}  // namespace apptest
