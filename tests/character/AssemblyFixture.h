/*
 * Generates the JSON prefabs, meshes and materials of a small character, hands them to the
 * resource manager fixture as a bundle, and offers helpers to instantiate and inspect them. SetUp
 * starts the package first and the Lua state second, because the script functions reach into the
 * resource manager. Objects exist only after a test calls MakeCharacter, which also fills the name
 * table that scripts read through test.Get. Lua and C++ thus work on the same objects, and a test
 * can drive a call from a script and check its outcome natively.
 */
#pragma once
// A character's skeleton and parts packed as templates into a real content
// bundle, loaded through the resource manager and instantiated, with a Lua
// state that reaches them by name.
//   Root/Hips/Spine/Head               the skeleton (carries ClothMeshCombine)
//   PartA  bones [Hips, Spine]         two sub-meshes, 6 vertices
//   PartB  bones [Spine, Head]         one sub-mesh, 3 vertices
//   PartC  bones [Spine, Skirt0, Skirt1, Skirt2], own copy
//          Hips/Spine/Skirt0/Skirt1/Skirt2, two sub-meshes, 6 vertices
//   PartD  bones [Spine, Cape0], own copy Hips/Spine/Cape0/Head: its chain
//          holds a name the skeleton already has
// Bind poses are translations along x by 1..2 (A), 3..4 (B), 5..8 (C).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "character/CharacterBindings.h"
#include "character/ClothMeshCombine.h"
#include "content/ResManagerFixture.h"
#include "platform/graphics/GraphicsBindings.h"
#include "platform/host/Asset.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/Module.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"

namespace assemblytest {

using nlohmann::json;

inline glm::mat4 PoseX(float x) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, 0));
}

// A skinned part mesh: `vertices` along x, triangles of consecutive
// vertices split into `subMeshes` equal runs, vertex i weighted fully to
// bone `bone(i)`, bind poses PoseX(firstPose), PoseX(firstPose + 1), ...
inline json PartMesh(int vertices, int subMeshes, int bones, float firstPose,
                     const std::vector<int>& boneOfVertex) {
    json out;
    std::vector<float> v, poses;
    json w = json::array();
    for (int i = 0; i < vertices; ++i) {
        // The x coordinate starts at firstPose and y cycles through 0, 1, 2, so three consecutive
        // vertices never lie on one line and each triangle has an area.
        v.insert(v.end(), {firstPose + static_cast<float>(i), static_cast<float>(i % 3), 0});
        // Each vertex adds eight numbers: four bone indices, then their four weights. Only the
        // first pair counts, with weight 1.
        for (json x : {json(boneOfVertex[static_cast<size_t>(i)]), json(0), json(0), json(0), json(1.0),
                       json(0.0), json(0.0), json(0.0)})
            w.push_back(x);
    }
    for (int b = 0; b < bones; ++b) {
        float x = firstPose + static_cast<float>(b);
        // The matrix is written row by row, so the translation x is the fourth number. Once loaded
        // it has to equal PoseX(x), which the tests compare it with.
        poses.insert(poses.end(), {1, 0, 0, x, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    }
    json subs = json::array();
    // The vertex count should be a multiple of three times subMeshes; a remainder would leave
    // vertices no triangle uses. With 6 and 2, each run is one triangle: 0, 1, 2 and 3, 4, 5.
    const int per = vertices / subMeshes;
    for (int s = 0; s < subMeshes; ++s) {
        std::vector<int> indices;
        for (int i = s * per; i < (s + 1) * per; ++i) indices.push_back(i);
        subs.push_back({{"indices", indices}});
    }
    out["vertices"] = v;
    // Normals and texture coordinates are constant because the tests check only how many survive a
    // merge, not their values.
    out["normals"] = std::vector<float>(static_cast<size_t>(vertices) * 3, 0.5f);
    out["uv"] = std::vector<float>(static_cast<size_t>(vertices) * 2, 0.25f);
    out["boneWeights"] = w;
    out["bindPoses"] = poses;
    out["subMeshes"] = subs;
    return out;
}

inline json Node(const std::string& name, std::vector<float> position, std::vector<float> rotation,
                 json children = json::array()) {
    // The JSON library turns a brace list into an object when each element is a pair that starts
    // with a string, which is what makes this a node and not an array of arrays.
    return {{"name", name}, {"position", position}, {"rotation", rotation}, {"children", children}};
}

// Bones are paths from the part's root. Their order has to match the mesh, since both the vertex
// weights and the bind poses refer to a bone by its position in this list.
inline json Renderer(const std::string& mesh, const std::vector<std::string>& materials,
                     const std::vector<std::string>& bones) {
    json refs = json::array();
    for (const auto& b : bones) refs.push_back({{"ref", b}});
    return {{"type", "SkinnedMeshRenderer"}, {"mesh", mesh}, {"materials", materials}, {"bones", refs}};
}

// Base for tests that need the character in both C++ and Lua. It holds shared pointers to the
// instantiated objects, so they can still be inspected after a script has detached or destroyed
// something.
class AssemblyFixture : public contenttest::ResManagerFixture {
protected:
    static constexpr const char* kFolder = "Character/Rig/";

    void SetUp() override {
        ResManagerFixture::SetUp();
        // The skeleton template names ClothMeshCombine as a component, so the type has to be
        // registered before anything is instantiated from it.
        LMPhysics::RegisterCharacterComponents(Host().Registry());
        Start(StandardPackage(), Contents());
        lua = std::make_unique<luab::State>();
        luab::RegisterHostBindings(*lua);
        host::RegisterGraphicsBindings(*lua);
        LMPhysics::RegisterCharacterBindings(*lua);
        // The pointer is copied for the Material function below, so it must be final by now; that
        // is why the package is started above.
        auto* resources = res;
        luab::Module(*lua, "test")
            .Function("Get",
                      [this](const std::string& name) {
                          // The table is looked up at call time, which lets MakeCharacter fill it
                          // after SetUp. Using find keeps an unknown name from adding an empty
                          // entry.
                          auto found = named.find(name);
                          return found == named.end() ? nullptr : found->second;
                      })
            .Function("Material", [resources](const std::string& name) {
                return resources->Load<host::Material>(kFolder + name);
            });
        lua->Start();
    }
    void TearDown() override {
        // The state goes first because its Material function holds a plain pointer to the resource
        // manager that the base fixture looks after.
        lua.reset();
        ResManagerFixture::TearDown();
    }

    // The bundle's files; a fixture with parts of its own adds them here.
    virtual Files Contents() { return Content(); }

    static Files Content() {
        const std::string f = kFolder;
        json skeleton = {
            {"name", "Root"},
            {"components", {{{"type", "ClothMeshCombine"}}}},
            {"children",
             {Node("Hips", {0, 1, 0}, {0, 5, 0},
                   {Node("Spine", {0, 0.3f, 0}, {3, 0, 0}, {Node("Head", {0, 0.4f, 0}, {0, 0, 0})})})}}};
        json partA = {
            {"name", "PartA"},
            {"components", {Renderer("partA.mesh", {"bodyA.mat"}, {"Hips", "Hips/Spine"})}},
            {"children", {Node("Hips", {0, 1, 0}, {0, 0, 0}, {Node("Spine", {0, 0.3f, 0}, {0, 0, 0})})}}};
        json partB = {
            {"name", "PartB"},
            {"components", {Renderer("partB.mesh", {"bodyB.mat"}, {"Hips/Spine", "Hips/Spine/Head"})}},
            {"children",
             {Node("Hips", {0, 1, 0}, {0, 0, 0},
                   {Node("Spine", {0, 0.3f, 0}, {0, 0, 0}, {Node("Head", {0, 0.4f, 0}, {0, 0, 0})})})}}};
        json skirt =
            Node("Skirt0", {0.1f, -0.2f, 0.05f}, {0, 0, 20},
                 {Node("Skirt1", {0, -0.2f, 0}, {10, 0, 0}, {Node("Skirt2", {0, -0.2f, 0}, {0, 0, 0})})});
        // Root, Hips and Spine are all placed and turned differently from the skeleton's. Hanging
        // the skirt on the skeleton with its local values unchanged would visibly shift it, so a
        // test can tell whether the world pose was kept.
        json partC = {
            {"name", "PartC"},
            {"position", {0.5f, 0, 0.2f}},
            {"rotation", {0, 30, 0}},
            {"components",
             {Renderer("partC.mesh", {"clothC.mat", "clothC2.mat"},
                       {"Hips/Spine", "Hips/Spine/Skirt0", "Hips/Spine/Skirt0/Skirt1",
                        "Hips/Spine/Skirt0/Skirt1/Skirt2"})}},
            {"children",
             {Node("Hips", {0, 1.1f, 0}, {0, 0, 10}, {Node("Spine", {0, 0.25f, 0}, {15, 0, 0}, {skirt})})}}};
        // Head sits below Cape0 but is missing from the renderer's bone list, so the name clash
        // can arise only from moving the chain, not from looking up the mesh's bones.
        json partD = {
            {"name", "PartD"},
            {"components", {Renderer("partD.mesh", {"clothD.mat"}, {"Hips/Spine", "Hips/Spine/Cape0"})}},
            {"children",
             {Node("Hips", {0, 1, 0}, {0, 0, 0},
                   {Node("Spine", {0, 0.3f, 0}, {0, 0, 0},
                         {Node("Cape0", {0, 0, -0.1f}, {0, 0, 0},
                               {Node("Head", {0, 0.1f, 0}, {0, 0, 0})})})})}}};
        json mat = {{"shader", "Unlit/Transparent Colored"}};
        // The bind poses of A, B and C continue each other, giving 1 to 8 when merged in that
        // order, so a test can check the order by counting. D uses 9 and 10.
        Files files = {
            {f + "skeleton.prefab", skeleton.dump()},
            {f + "partA.prefab", partA.dump()},
            {f + "partB.prefab", partB.dump()},
            {f + "partC.prefab", partC.dump()},
            {f + "partD.prefab", partD.dump()},
            {f + "partA.mesh", PartMesh(6, 2, 2, 1, {0, 1, 0, 1, 0, 1}).dump()},
            {f + "partB.mesh", PartMesh(3, 1, 2, 3, {0, 1, 1}).dump()},
            {f + "partC.mesh", PartMesh(6, 2, 4, 5, {0, 1, 2, 3, 2, 1}).dump()},
            {f + "partD.mesh", PartMesh(3, 1, 2, 9, {0, 1, 1}).dump()},
        };
        // The materials share one content and differ only by path, so tests tell them apart by
        // pointer. No part uses skin.mat; it is what the tests pass as the body's material.
        for (const char* m :
             {"skin.mat", "bodyA.mat", "bodyB.mat", "clothC.mat", "clothC2.mat", "clothD.mat"})
            files.emplace_back(f + m, mat.dump());
        return files;
    }

    // Loads the template through the resource manager and instantiates it.
    host::ObjectPtr Make(const std::string& prefab) {
        auto tmpl = res->Load<host::TemplateAsset>(kFolder + prefab + ".prefab");
        // A fatal assertion needs a function returning void, so the failure is recorded here and a
        // null pointer is returned for MakeCharacter to stop on.
        EXPECT_TRUE(tmpl) << prefab;
        if (!tmpl) return nullptr;
        return Host().Instantiate(*tmpl);
    }
    // The skeleton and parts A to D.
    void MakeCharacter() {
        skeleton = Make("skeleton");
        a = Make("partA");
        b = Make("partB");
        c = Make("partC");
        d = Make("partD");
        // A failure leaves only this function, not the test that called it. It comes before the
        // skeleton is dereferenced below.
        ASSERT_TRUE(skeleton && a && b && c && d);
        named = {{"Root", skeleton}, {"PartA", a}, {"PartB", b}, {"PartC", c}, {"PartD", d}};
        combine = skeleton->GetComponent<LMPhysics::ClothMeshCombine>();
        ASSERT_TRUE(combine);
    }
    // Gives null when the object has no such renderer, as with the skeleton before its first
    // combine.
    static std::shared_ptr<host::SkinnedMeshRenderer> Skinned(const host::ObjectPtr& o) {
        return o->GetComponent<host::SkinnedMeshRenderer>();
    }
    // Uses the same path as test.Material, so a material passed by a script and one fetched here
    // can be compared by pointer.
    std::shared_ptr<host::Material> Mat(const std::string& name) {
        return res->Load<host::Material>(kFolder + name);
    }
    // The path starts below the root, as in Hips/Spine, and the result is null when nothing is
    // there. The pointer does not own the object.
    host::SceneObject* Bone(const std::string& path) const { return skeleton->FindChild(path); }

    // The first value of a Lua chunk; its error text when it fails.
    luab::Value Lua(const std::string& code) {
        auto r = lua->DoString(code);
        return r.empty() ? luab::Value() : r[0];
    }
    std::string LuaError(const std::string& code) {
        // Empty text means the code ran without an error. The code is pasted in front of the
        // closing end on one line, so it must not finish with a Lua line comment.
        return lua
            ->DoString("local ok, e = pcall(function() " + code + " end) return ok and '' or tostring(e)")
            .at(0)
            .AsString();
    }

    std::unique_ptr<luab::State> lua;
    // The objects scripts reach through test.Get(name).
    std::map<std::string, host::ObjectPtr> named;
    host::ObjectPtr skeleton, a, b, c, d;
    // Null until MakeCharacter has run.
    std::shared_ptr<LMPhysics::ClothMeshCombine> combine;
};

}  // namespace assemblytest
