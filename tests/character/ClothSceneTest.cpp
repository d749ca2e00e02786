// A skirt cloth in a real character: the skeleton carrying its body pieces,
// a body part and a skirt part from templates in a real bundle, combined
// from Lua, bound to the pieces by name and stepped frame by frame, then
// removed by a later combine.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "AssemblyFixture.h"
#include "character/DynamicBodyBoneColldier.h"
#include "character/LMSwayBone.h"
#include "platform/host/ComponentRegistry.h"

namespace assemblytest {
namespace {

using host::ObjectPtr;

// Counts the cloth's steps; registered under a name of its own so the
// template chooses it.
class CountingCloth : public LMPhysics::LMSwayBone {
public:
    // Counts the calls to UpdateParticles2, not the frames, so the scene can tell a frame that
    // stepped from one that did not.
    int steps = 0;

protected:
    // The base step still runs, so counting does not alter the simulation.
    void UpdateParticles2() override {
        ++steps;
        LMSwayBone::UpdateParticles2();
    }
};

// Eight chains of five bones make 40 chain bones, and 8 * 4 = 32 links between neighbours in a
// chain.
constexpr int kChains = 8;
constexpr int kBones = 5;

// ChainPath(2, 1) is "Hips/SkirtRoot/s2_0/s2_1". The names must match those SkirtChain gives its
// nodes, since the skirt's references and bone list are resolved by these paths.
std::string ChainPath(int c, int j) {
    std::string path = "Hips/SkirtRoot";
    for (int k = 0; k <= j; ++k) path += "/s" + std::to_string(c) + "_" + std::to_string(k);
    return path;
}

// The ring skirt hanging from the hips at (0, 1, 0).
json SkirtChain(int c, int j) {
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(c) / kChains;
    // Position of joint k relative to SkirtRoot: the radius grows from 0.2 at the top to 0.32 at k
    // = 4, while the height falls from 0 to -0.4.
    auto ring = [&](int k) {
        const float r = 0.2f + 0.03f * static_cast<float>(k);
        return glm::vec3(r * std::cos(angle), -0.1f * static_cast<float>(k), -r * std::sin(angle));
    };
    // A node stores its offset from its parent, so lower joints take the difference of two ring
    // positions; this works because no node in the chain is rotated. For c = 0 the first offset is
    // (0.2, 0, 0) and the next ones are (0.03, -0.1, 0).
    const glm::vec3 local = j == 0 ? ring(0) : ring(j) - ring(j - 1);
    json children = json::array();
    // Each joint is nested in the one above it, and the recursion ends at j = 4 with an empty
    // child list.
    if (j + 1 < kBones) children.push_back(SkirtChain(c, j + 1));
    return Node("s" + std::to_string(c) + "_" + std::to_string(j), {local.x, local.y, local.z}, {0, 0, 0},
                children);
}

class ClothSceneTest : public AssemblyFixture {
protected:
    void SetUp() override {
        AssemblyFixture::SetUp();
        // Must follow the base SetUp and come before the skirt template is instantiated, because
        // the template picks this class by its type name.
        Host().Registry().Register<CountingCloth>("CountingCloth");
    }

    Files Contents() override {
        Files files = Content();
        const std::string f = kFolder;
        // The skeleton's thigh carries the piece the skirt hangs around: wide
        // at the thigh (0, 0.45, 0), narrow at its top (0, 1.05, 0); the spine
        // a second piece the skirt never reaches.
        json piece = {{"type", "DynamicBodyBoneColldier"},
                      {"ChildTransform", {{"ref", "Hips/Thigh/ThighTop"}}},
                      {"m_BeginRadius", 0.31},
                      {"m_EndRadius", 0.17}};
        json spinePiece = {{"type", "DynamicBodyBoneColldier"},
                           {"ChildTransform", {{"ref", "Hips/Spine/Chest"}}},
                           {"m_BeginRadius", 0.12},
                           {"m_EndRadius", 0.1}};
        json thigh = Node("Thigh", {0, -0.55f, 0}, {0, 0, 0}, {Node("ThighTop", {0, 0.6f, 0}, {0, 0, 0})});
        thigh["components"] = {piece};
        // With the hips at height 1, the spine runs from 1.3 to 1.6, above the skirt's top ring at
        // 1.
        json spine = Node("Spine", {0, 0.3f, 0}, {0, 0, 0}, {Node("Chest", {0, 0.3f, 0}, {0, 0, 0})});
        spine["components"] = {spinePiece};
        json skeleton = {{"name", "Character"},
                         {"components", {{{"type", "ClothMeshCombine"}}}},
                         {"children", {Node("Hips", {0, 1, 0}, {0, 0, 0}, {thigh, spine})}}};
        json body = {
            {"name", "Body"},
            {"components", {Renderer("partA.mesh", {"bodyA.mat"}, {"Hips", "Hips/Spine"})}},
            {"children", {Node("Hips", {0, 1, 0}, {0, 0, 0}, {Node("Spine", {0, 0.3f, 0}, {0, 0, 0})})}}};

        // The order fixes the bone indices: 0 is Hips, 1 is SkirtRoot, and joint j of chain c is 2
        // + 5 * c + j.
        std::vector<std::string> bones = {"Hips", "Hips/SkirtRoot"};
        json roots = json::array(), chains = json::array();
        for (int c = 0; c < kChains; ++c) {
            roots.push_back({{"ref", ChainPath(c, 0)}});
            chains.push_back(SkirtChain(c, 0));
            for (int j = 0; j < kBones; ++j) bones.push_back(ChainPath(c, j));
        }
        // Tail names no object in the skeleton, so three names yield two colliders. The update
        // rate of 60 matches the frame length used in RunScene, which gives one step a frame.
        json cloth = {{"type", "CountingCloth"}, {"m_Root", {{"ref", "Hips/SkirtRoot"}}},
                      {"m_ChainRoot", roots},    {"m_ColliderNames", {"Thigh", "Spine", "Tail"}},
                      {"m_Stiffness", 0.5},      {"m_Elasticity", 0.1},
                      {"m_Damping", 0.1},        {"m_Force", {0.005, 0, 0}},
                      {"m_UpdateRate", 60},      {"bEnableSpringConstraint", true},
                      {"collideDelta", 1.0}};
        // Indices into the bone list above: Hips, then the first two joints of chain 0.
        std::vector<int> boneOfVertex = {0, 2, 3};
        json skirt = {
            {"name", "Skirt"},
            {"components", {Renderer("skirt.mesh", {"clothC.mat"}, bones), cloth}},
            {"children",
             {Node("Hips", {0, 1, 0}, {0, 0, 0}, {Node("SkirtRoot", {0, 0, 0}, {0, 0, 0}, chains)})}}};
        files.emplace_back(f + "character.prefab", skeleton.dump());
        files.emplace_back(f + "body.prefab", body.dump());
        files.emplace_back(f + "skirt.prefab", skirt.dump());
        files.emplace_back(f + "skirt.mesh",
                           PartMesh(3, 1, static_cast<int>(bones.size()), 20, boneOfVertex).dump());
        return files;
    }

    // The scene from the templates: every particle position of every one of
    // 120 frames, after the combine and the collider binding.
    std::vector<glm::vec3> RunScene() {
        auto character = Make("character");
        auto body = Make("body");
        auto skirt = Make("skirt");
        // ASSERT macros need a void function, so failures here are recorded with EXPECT and
        // answered with an empty result, which the callers reject.
        EXPECT_TRUE(character && body && skirt);
        if (!character || !body || !skirt) return {};
        named = {{"Character", character}, {"Body", body}, {"Skirt", skirt}};
        auto cloth = skirt->GetComponent<CountingCloth>();
        EXPECT_TRUE(cloth);
        if (!cloth) return {};
        Combine("Body Skirt", true);
        // The shared pointer keeps the object in memory after the later combine removes it, so
        // IsDestroyed can still be asked.
        ObjectPtr chainRoot = character->FindChild("Hips/SkirtRoot")->shared_from_this();
        EXPECT_EQ(cloth->m_Root, chainRoot) << "the chain moved onto the skeleton";

        cloth->GetColliders(character.get());
        auto* thigh = character->FindChild("Hips/Thigh");
        auto* spine = character->FindChild("Hips/Spine");
        EXPECT_EQ(2u, cloth->m_Colliders.size());
        // EXPECT does not stop the function, so the size is tested again before indexing.
        if (cloth->m_Colliders.size() == 2) {
            EXPECT_EQ(thigh, cloth->m_Colliders[0]->Object());
            EXPECT_EQ(spine, cloth->m_Colliders[1]->Object());
        }

        std::vector<glm::vec3> frames;
        bool finite = true;
        for (int frame = 0; frame < 120; ++frame) {
            driver->PumpFrames(1, 1.0 / 60);
            // Positions are appended frame by frame in particle order, so equal indices in two
            // runs mean the same particle at the same frame.
            for (const auto& p : cloth->m_Particles) {
                // Gathered into one flag to report once. It is also needed beside the bitwise
                // comparison, which would accept two runs with identical NaNs.
                finite = finite && std::isfinite(p.m_Position.x) && std::isfinite(p.m_Position.y) &&
                         std::isfinite(p.m_Position.z);
                frames.push_back(p.m_Position);
            }
        }
        EXPECT_EQ(120, cloth->steps) << "one step every frame";
        EXPECT_TRUE(finite);
        EXPECT_TRUE(cloth->Enabled());
        EXPECT_EQ(static_cast<size_t>(kChains * (kBones - 1)), cloth->m_Links.size());

        // A combine without the skirt takes the chain off; it is destroyed at
        // the end of that frame and the cloth stops quietly.
        Combine("Body", false);
        EXPECT_EQ(nullptr, character->FindChild("Hips/SkirtRoot"));
        driver->PumpFrames(1, 1.0 / 60);
        EXPECT_TRUE(chainRoot->IsDestroyed());
        // Read after the frame in which the chain was destroyed; the five frames that follow must
        // not add to it.
        const int stepsThen = cloth->steps;
        driver->PumpFrames(5, 1.0 / 60);
        EXPECT_EQ(stepsThen, cloth->steps) << "no step without its bones";
        EXPECT_EQ(0, driver->CountLogs(host::LogType::Error));
        EXPECT_EQ(0, driver->CountLogs(host::LogType::Exception));

        // A test may run the scene twice on one host, so the objects are destroyed and a frame is
        // pumped before the next run builds its own.
        for (const auto& o : {character, body, skirt}) Host().Destroy(o.get());
        driver->PumpFrames(1);
        named.clear();
        return frames;
    }

    void Combine(const std::string& body, bool init) {
        std::string code =
            "local root = test.Get('Character') local c = root:GetComponent('ClothMeshCombine') "
            "local function List(names) local out = {} for name in string.gmatch(names, '%a+') do "
            "out[#out + 1] = test.Get(name):GetComponent('SkinnedMeshRenderer') end return out end ";
        if (init) code += "c:Init(root) ";
        // "Body Skirt" splits into the body name Body and the cloth name Skirt. Without a space
        // the whole string is the body name and the cloth list is empty.
        const auto space = body.find(' ');
        const std::string bodyName = body.substr(0, space);
        const std::string clothNames = space == std::string::npos ? "" : body.substr(space + 1);
        code += "c:CombineSkinMeshRender(root, List('" + bodyName + "'), List('" + clothNames +
                "'), test.Material('skin.mat'))";
        lua->DoString(code);
    }
};

TEST_F(ClothSceneTest, ASkirtCombinedOntoTheCharacterSimulatesAndStopsWhenRemoved) {
    const auto frames = RunScene();
    ASSERT_FALSE(frames.empty());
}

TEST_F(ClothSceneTest, TwoRunsGiveBitwiseEqualParticlesOnEveryFrame) {
    const auto first = RunScene();
    const auto second = RunScene();
    // Two failed runs would both be empty and compare equal, so an empty result is ruled out
    // first.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    // Compares the stored bits, which is stricter than ==: even 0 and -0 would count as different.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(glm::vec3)));
}

}  // namespace
}  // namespace assemblytest
