/*
 * Checks ray queries against colliders placed so that the expected distances can be worked out by
 * hand. The fixture puts two boxes on the z axis; the tests then add or change shapes and ask
 * either the whole scene through Physics or one collider through its own Raycast. Scene queries
 * are held to order, mask, distance limit and on/off state, single-collider queries to the surface
 * they meet. Later tests cover how a shape gets its values: setters that reject bad input,
 * templates, clones and a body that moves its object. Changes add up within a test, so the order
 * of its steps matters.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "physics/PhysicsFixture.h"
#include "platform/host/ComponentRegistry.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace physicstest {
namespace {

using host::Physics;
using host::Ray;
using host::RaycastHit;

// Queries take a bit mask while Box takes a layer index, so the boxes made with 8 are selected by
// bit 8, not by the number 8.
constexpr int kLayer8 = 1 << 8;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Reduces hits to object names in the order the query gave them, so one comparison checks both
// which objects were hit and their order.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.Object()->Name());
    return names;
}

class RaycastTest : public PhysicsFixture {
protected:
    void SetUp() override {
        // With size 1 the front faces are half a unit before the centres: Near is met at 4.5 and
        // Far at 9.5 by a ray from the origin. Most expected distances below start from these two
        // numbers.
        near = Box("Near", {0, 0, 5}, {1, 1, 1}, 8);
        far = Box("Far", {0, 0, 10}, {1, 1, 1}, 8);
    }
    std::shared_ptr<host::BoxCollider> near, far;
    const Ray alongZ{{0, 0, 0}, {0, 0, 1}};
};

TEST_F(RaycastTest, AllHitsComeNearestFirstWithinDistanceAndMask) {
    auto hits = Physics::RaycastAll(alongZ, 2000, Physics::AllLayers);
    // The size is asserted first because the lines below index hits[0] and hits[1]; a shorter list
    // would be read past its end.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Near", "Far"}));
    EXPECT_FLOAT_EQ(hits[0].distance, 4.5f);
    EXPECT_FLOAT_EQ(hits[1].distance, 9.5f);
    EXPECT_EQ(hits[0].collider, near);
    EXPECT_EQ(hits[0].point, glm::vec3(0, 0, 4.5f));
    EXPECT_EQ(hits[0].normal, glm::vec3(0, 0, -1));
    // A box has no mesh triangles, so the index is -1 and both texture coordinates stay at zero.
    EXPECT_EQ(hits[0].triangleIndex, -1);
    EXPECT_EQ(hits[0].textureCoord, glm::vec2(0));
    EXPECT_EQ(hits[0].lightmapCoord, glm::vec2(0));

    // The (origin, direction) form is the same query; a direction of any
    // length is taken as its unit.
    auto byParts = Physics::RaycastAll(glm::vec3(0), glm::vec3(0, 0, 3), 2000, Physics::AllLayers);
    ASSERT_EQ(Names(byParts), Names(hits));
    // If the direction of length 3 were used as given, the ray parameter for Far would be 9.5 / 3,
    // about 3.17, instead of the distance 9.5.
    EXPECT_FLOAT_EQ(byParts[1].distance, 9.5f);

    RaycastHit first;
    // The distance and mask are left to their defaults here, which must still reach a box on layer
    // 8.
    ASSERT_TRUE(Physics::Raycast(alongZ, first));
    EXPECT_EQ(first.collider, near);
    EXPECT_FLOAT_EQ(first.distance, 4.5f);

    // The inverted mask has every bit but 8, so it drops exactly the two boxes of the fixture.
    EXPECT_TRUE(Physics::RaycastAll(alongZ, 2000, ~kLayer8).empty());
    EXPECT_FALSE(Physics::Raycast(alongZ, first, 2000, ~kLayer8));
    EXPECT_EQ(Names(Physics::RaycastAll(alongZ, 2000, kLayer8)), Names(hits));
    // A limit of 7 falls between the two front faces at 4.5 and 9.5.
    EXPECT_EQ(Names(Physics::RaycastAll(alongZ, 7)), std::vector<std::string>{"Near"});
    // The limit is inclusive: a surface exactly at it counts.
    EXPECT_EQ(Physics::RaycastAll(alongZ, 4.5f).size(), 1u);
}

TEST_F(RaycastTest, QueriesSkipWhatIsSwitchedOffAndSeeItBackOn) {
    struct Case {
        const char* what;
        std::function<void(bool on)> set;
    };
    // Near itself stays active when this parent is switched off, so the third case passes only if
    // the query looks at the state inherited from above.
    auto parent = d.Host().CreateObject("Parent");
    near->transform().SetParent(parent.get());
    const Case cases[] = {
        {"collider disabled", [&](bool on) { near->SetEnabled(on); }},
        {"object inactive", [&](bool on) { near->Object()->SetActive(on); }},
        {"parent inactive", [&](bool on) { parent->SetActive(on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(false);
        EXPECT_EQ(Names(Physics::RaycastAll(alongZ, 2000)), std::vector<std::string>{"Far"});
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(alongZ, hit, 2000));
        // The single-hit query must fall through to the next collider, not merely report that the
        // nearest one is off.
        EXPECT_EQ(hit.collider, far);
        // Asked alone, a switched-off collider is not there either.
        EXPECT_FALSE(near->Raycast(alongZ, hit, 2000));
        // Switching back on is part of the check and also restores the scene: the next case again
        // starts with both boxes in reach.
        c.set(true);
        EXPECT_EQ(Physics::RaycastAll(alongZ, 2000).size(), 2u);
    }
    // A trigger is hit; a destroyed object is not.
    near->isTrigger = true;
    EXPECT_EQ(Physics::RaycastAll(alongZ).size(), 2u);
    // The near pointer still owns a reference to the collider after this, so it must drop out of
    // queries because its object is destroyed, not because its memory is gone. The query follows
    // one pumped frame.
    d.Host().Destroy(near->Object());
    d.PumpFrames(1);
    EXPECT_EQ(Names(Physics::RaycastAll(alongZ)), std::vector<std::string>{"Far"});
}

TEST_F(RaycastTest, EqualDistancesKeepCreationOrder) {
    // Three boxes whose near faces meet the ray at one distance, made in
    // an order that differs from their names and positions.
    auto b = Box("B", {0, 0.2f, 20}, {1, 1, 1});
    auto a = Box("A", {0, -0.2f, 20}, {1, 1, 1});
    auto c = Box("C", {0.1f, 0, 20}, {1, 1, 1});
    // The ray starts at z = 15, beyond Near and Far, and meets the three front faces at z = 19.5,
    // a distance of 4.5 for each. Ordering by distance alone leaves such ties open, so the order
    // B, A, C needs a stable sort or a second key.
    auto hits = Physics::RaycastAll(Ray({0, 0, 15}, {0, 0, 1}), 10);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"B", "A", "C"}));
    RaycastHit hit;
    // The single-hit query must settle the tie the same way as the list, so its answer equals the
    // first entry of RaycastAll.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 15}, {0, 0, 1}), hit));
    EXPECT_EQ(hit.collider, b);
}

TEST_F(RaycastTest, OneColliderAloneReportsOnlyItself) {
    // Two boxes overlapping on the ray: asked one by one, each answers for
    // itself, the far one too although the near one shadows it.
    auto overlap = Box("Overlap", {0, 0, 5.25f}, {1, 1, 1}, 8);
    RaycastHit hit;
    ASSERT_TRUE(overlap->Raycast(alongZ, hit, 2000));
    EXPECT_EQ(hit.collider, overlap);
    // The front face is at 5.25 - 0.5 = 4.75, which is inside Near (4.5 to 5.5). A scene query
    // would meet Near first.
    EXPECT_FLOAT_EQ(hit.distance, 4.75f);
    ASSERT_TRUE(near->Raycast(alongZ, hit, 2000));
    EXPECT_EQ(hit.collider, near);
    EXPECT_FLOAT_EQ(hit.distance, 4.5f);
    // Far begins at 9.5, so a limit of 9 is too short even though nothing else is considered.
    EXPECT_FALSE(far->Raycast(alongZ, hit, 9));
}

TEST_F(RaycastTest, SphereAndCapsuleSurfaces) {
    // The sphere and the capsule share their centre with Near. That does no harm because the
    // queries here ask one collider, never the scene.
    auto sphere = Place<host::SphereCollider>("Sphere", {0, 0, 5});
    sphere->SetRadius(1);
    RaycastHit hit;
    ASSERT_TRUE(sphere->Raycast(alongZ, hit, 100));
    EXPECT_EQ(hit.point, glm::vec3(0, 0, 4));
    EXPECT_EQ(hit.normal, glm::vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(hit.distance, 4);
    EXPECT_EQ(hit.triangleIndex, -1);

    auto capsule = Place<host::CapsuleCollider>("Capsule", {0, 0, 5});
    capsule->SetRadius(0.5f);
    capsule->SetHeight(4);
    // Direction 1 is the y axis. The height of 4 includes the caps, so the straight part runs from
    // y = -1.5 to 1.5 and the caps end at -2 and 2.
    capsule->SetDirection(1);
    struct Case {
        float y;
        bool hits;
        float distance;
        glm::vec3 normal;
    };
    // The side, the cap above it, and just past the cap's top (2.0).
    const float capZ = 5 - std::sqrt(0.25f - 0.3f * 0.3f);
    for (const Case& c : {Case{1, true, 4.5f, {0, 0, -1}}, Case{0, true, 4.5f, {0, 0, -1}},
                          Case{1.8f, true, capZ, glm::normalize(glm::vec3(0, 0.3f, capZ - 5))},
                          Case{2.1f, false, 0, {}}, Case{-2.1f, false, 0, {}}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(capsule->Raycast(Ray({0, c.y, 0}, {0, 0, 1}), hit, 100), c.hits);
        // The cases that miss carry placeholder values for distance and normal, and hit may still
        // hold the previous case's data.
        if (!c.hits) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-5f);
        EXPECT_NEAR(glm::distance(hit.normal, c.normal), 0, 1e-5f);
    }
    // Along its own axis the ray meets the lower cap's pole.
    ASSERT_TRUE(capsule->Raycast(Ray({0, -10, 5}, {0, 1, 0}), hit, 100));
    // The pole is at y = -2, half the height below the centre, and the ray starts at y = -10.
    EXPECT_NEAR(hit.distance, 8, 1e-5f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, -1, 0)), 0, 1e-5f);
    // Lying along x, the same capsule is met at its end from +x.
    capsule->SetDirection(0);
    ASSERT_TRUE(capsule->Raycast(Ray({10, 0, 5}, {-1, 0, 0}), hit, 100));
    EXPECT_NEAR(hit.distance, 8, 1e-5f);
}

TEST_F(RaycastTest, ScaleRotationAndRaysFromInside) {
    // Scaled by 2, the unit box spans 4 to 6 in z for the ray.
    near->transform().localScale = {2, 2, 2};
    RaycastHit hit;
    ASSERT_TRUE(near->Raycast(alongZ, hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 4);
    // An offset of 0.9 is outside the unscaled half size of 0.5 but inside the scaled half size of
    // 1; 1.1 is outside both. The pair shows that the scale widens the box as well as bringing its
    // face closer.
    EXPECT_TRUE(near->Raycast(Ray({0.9f, 0.9f, 0}, {0, 0, 1}), hit, 100));
    EXPECT_FALSE(near->Raycast(Ray({1.1f, 0, 0}, {0, 0, 1}), hit, 100));
    // The scale of a parent counts too, and a change after a query is seen.
    auto parent = d.Host().CreateObject("Scaler");
    // The false keeps the local values instead of the world position, and the local position is
    // then set outright, so Far depends on the parent from here on.
    far->transform().SetParent(parent.get(), false);
    far->transform().localPosition = {0, 0, 10};
    ASSERT_TRUE(far->Raycast(alongZ, hit, 100));
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    parent->transform().localScale = {1, 1, 2};
    ASSERT_TRUE(far->Raycast(alongZ, hit, 100));
    // The parent's z scale of 2 moves the centre from 10 to 20 and doubles the half depth from 0.5
    // to 1, so the front face is at 20 - 1 = 19.
    EXPECT_FLOAT_EQ(hit.distance, 19);
    // Turned 90 degrees about y, a long thin box shows its length to x.
    auto bar = Box("Bar", {0, 0, 0}, {4, 0.5f, 0.5f});
    bar->transform().localPosition = {0, 0, -20};
    bar->transform().SetLocalEulerAngles({0, 90, 0});
    ASSERT_TRUE(bar->Raycast(Ray({0, 0, -30}, {0, 0, 1}), hit, 100));
    // After the turn the side of length 4 lies along z, from -22 to -18, so the distance from z =
    // -30 is 8. Without the turn the face would be at -20.25 and the distance 9.75.
    EXPECT_NEAR(hit.distance, 8, 1e-5f);
    EXPECT_NEAR(glm::distance(hit.normal, glm::vec3(0, 0, -1)), 0, 1e-5f);

    // From inside a box, sphere or capsule there is no hit; the farther
    // box is still found by the scene query.
    auto sphere = Place<host::SphereCollider>("Ball", {0, 0, 30});
    auto capsule = Place<host::CapsuleCollider>("Pill", {0, 0, 40});
    EXPECT_FALSE(near->Raycast(Ray({0, 0, 5}, {0, 0, 1}), hit, 100));
    EXPECT_FALSE(sphere->Raycast(Ray({0, 0, 30.2f}, {0, 0, -1}), hit, 100));
    // The start at y = 0.9 is inside the upper cap: with the default radius 0.5 and height 2 the
    // cap's centre is at y = 0.5, only 0.4 away.
    EXPECT_FALSE(capsule->Raycast(Ray({0, 0.9f, 40}, {0, 0, 1}), hit, 100));
    // Near contains the origin and is left out. Far, Ball and Pill all lie ahead, so only the
    // front entry is compared.
    EXPECT_EQ(Physics::RaycastAll(Ray({0, 0, 5}, {0, 0, 1}), 100).front().collider, far);
}

TEST_F(RaycastTest, ShapeChangesAreSeenByTheNextQuery) {
    // Each shape is asked by a ray 3 units off the axis, then grown or moved
    // onto it: the query before must not leave a stale answer behind.
    auto sphere = Place<host::SphereCollider>("Ball", {0, 0, 30});
    auto capsule = Place<host::CapsuleCollider>("Pill", {0, 0, 40});
    struct Case {
        const char* what;
        host::Collider* collider;
        bool hitBefore;
        std::function<void()> change;
        float distance;
    };
    // The cases run in order and build on each other: the sphere keeps its radius of 4 when its
    // centre moves, and the capsule keeps its height of 7 and its new centre when its axis turns.
    // This is why hitBefore is true for those. Examples: the moved sphere is centred at z = 31 and
    // met at 31 - 4 = 27; the turned capsule is centred at z = 42 with half height 3.5 and met at
    // 38.5.
    const Case cases[] = {
        {"box size", near.get(), false,
         [&] {
             near->SetSize({1, 8, 1});
         },
         4.5f},
        {"box centre", far.get(), false,
         [&] {
             far->SetCenter({0, 3, 0});
         },
         9.5f},
        {"sphere radius", sphere.get(), false, [&] { sphere->SetRadius(4); }, 30 - std::sqrt(7.0f)},
        {"sphere centre", sphere.get(), true,
         [&] {
             sphere->SetCenter({0, 3, 1});
         },
         27},
        {"capsule height", capsule.get(), false, [&] { capsule->SetHeight(7); }, 39.5f},
        {"capsule centre", capsule.get(), true,
         [&] {
             capsule->SetCenter({0, 3, 2});
         },
         41.5f},
        {"capsule axis", capsule.get(), true, [&] { capsule->SetDirection(2); }, 38.5f},
    };
    const Ray offAxis({0, 3, 0}, {0, 0, 1});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // This query is needed even where it misses: it gives the collider a chance to keep data
        // about the old shape, which the change must then discard.
        EXPECT_EQ(c.collider->Raycast(offAxis, hit, 100), c.hitBefore);
        c.change();
        ASSERT_TRUE(c.collider->Raycast(offAxis, hit, 100));
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        auto all = Physics::RaycastAll(offAxis, 100);
        // The scene query has to see the new shape too. Shapes changed by earlier cases also lie
        // on this ray, so the collider is looked for anywhere in the list.
        EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                [&](const RaycastHit& h) { return h.collider.get() == c.collider; }));
    }
}

// Unusable input means no hit in each form of the query, not an exception or a logged error. The
// direction of length 1e-30 near the end is valid, yet its square underflows to zero in float, so
// a length taken from squared floats would wrongly class it with the zero direction.
TEST_F(RaycastTest, BadRaysAndDistancesFindNothing) {
    struct Case {
        const char* what;
        Ray ray;
        float maxDistance;
    };
    const Case cases[] = {
        {"zero direction", Ray({0, 0, 0}, {0, 0, 0}), 100},
        {"NaN direction", Ray({0, 0, 0}, {0, kNaN, 1}), 100},
        {"infinite direction", Ray({0, 0, 0}, {0, 0, std::numeric_limits<float>::infinity()}), 100},
        {"NaN origin", Ray({kNaN, 0, 0}, {0, 0, 1}), 100},
        {"infinite origin", Ray({0, 0, -std::numeric_limits<float>::infinity()}, {0, 0, 1}), 100},
        {"negative distance", alongZ, -1},
        {"NaN distance", alongZ, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        EXPECT_FALSE(Physics::Raycast(c.ray, hit, c.maxDistance));
        EXPECT_TRUE(Physics::RaycastAll(c.ray, c.maxDistance).empty());
        EXPECT_TRUE(Physics::RaycastAll(c.ray.origin, c.ray.direction, c.maxDistance).empty());
        EXPECT_FALSE(near->Raycast(c.ray, hit, c.maxDistance));
    }
    // A tiny direction is still a direction.
    EXPECT_EQ(Physics::RaycastAll(glm::vec3(0), glm::vec3(0, 0, 1e-30f)).size(), 2u);
    // An object scaled to nothing has no inside.
    near->transform().localScale = {1, 0, 1};
    RaycastHit hit;
    // A zero scale cannot be inverted, so the ray has no counterpart in the box's own space. This
    // differs from a box whose size is zero on one axis, which can still be hit.
    EXPECT_FALSE(near->Raycast(alongZ, hit, 100));
    EXPECT_EQ(d.CountLogs(host::LogType::Error) + d.CountLogs(host::LogType::Exception), 0u);
}

TEST_F(RaycastTest, NegativeSizesAreRefusedAndTheOldShapeStays) {
    auto sphere = Place<host::SphereCollider>("Ball", {0, 0, 30});
    sphere->SetRadius(2);
    auto capsule = Place<host::CapsuleCollider>("Pill", {0, 0, 40});
    // Three different values make a partly applied write visible when the size is compared after
    // the failures.
    near->SetSize({1, 2, 3});
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* message;
    };
    const Case cases[] = {
        {"box",
         [&] {
             near->SetSize({1, -1, 1});
         },
         "Failed to set 'size' of BoxCollider"},
        {"box NaN",
         [&] {
             // NaN compares false with everything, so a test for size < 0 alone would let it
             // through; the setter has to reject it explicitly.
             near->SetSize({kNaN, 1, 1});
         },
         "Failed to set 'size' of BoxCollider"},
        {"sphere", [&] { sphere->SetRadius(-0.5f); }, "Failed to set 'radius' of SphereCollider"},
        {"capsule radius", [&] { capsule->SetRadius(-1); }, "Failed to set 'radius' of CapsuleCollider"},
        {"capsule height", [&] { capsule->SetHeight(-1); }, "Failed to set 'height' of CapsuleCollider"},
        {"capsule axis", [&] { capsule->SetDirection(3); }, "Failed to set 'direction' of CapsuleCollider"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.set();
            // Reached only if the setter did not throw. The failure is recorded without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(near->Size(), glm::vec3(1, 2, 3));
    EXPECT_EQ(sphere->Radius(), 2);
    // The capsule was never successfully changed, so these are the values a new one starts with:
    // radius 0.5, height 2, axis y.
    EXPECT_EQ(capsule->Radius(), 0.5f);
    EXPECT_EQ(capsule->Height(), 2);
    EXPECT_EQ(capsule->Direction(), 1);
    // Zero is a size: a flat box is still met face on.
    near->SetSize({1, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(near->Raycast(alongZ, hit, 100));
    // With no depth the front face coincides with the centre plane at z = 5.
    EXPECT_FLOAT_EQ(hit.distance, 5);
}

TEST_F(RaycastTest, TemplatesBuildCollidersAndBodiesFromTheirFields) {
    auto root = d.Host().InstantiateTree(
        {{"name", "Built"},
         {"layer", 3},
         {"components",
          {{{"type", "BoxCollider"}, {"center", {0, 0, 1}}, {"size", {2, 2, 2}}, {"isTrigger", true}},
           {{"type", "Rigidbody"}, {"isKinematic", true}}}}});
    ASSERT_TRUE(root);
    auto box = root->GetComponent<host::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Center(), glm::vec3(0, 0, 1));
    EXPECT_EQ(box->Size(), glm::vec3(2));
    EXPECT_TRUE(box->isTrigger);
    auto body = box->AttachedRigidbody();
    ASSERT_TRUE(body);
    EXPECT_TRUE(body->isKinematic);
    RaycastHit hit;
    // The template's layer 3 is selected with bit 3. The box is centred at z = 1 with size 2, so
    // it starts at z = 0 and is 10 away from z = -10.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}), hit, 100, 1 << 3));
    EXPECT_EQ(hit.collider, box);
    EXPECT_FLOAT_EQ(hit.distance, 10);

    // A clone carries the same shape.
    auto clone = d.Host().Instantiate(*root);
    auto cloned = clone->GetComponent<host::BoxCollider>();
    ASSERT_TRUE(cloned);
    EXPECT_EQ(cloned->Size(), glm::vec3(2));
    EXPECT_TRUE(cloned->isTrigger);

    // A bad field fails the build with its name.
    for (auto fields : {nlohmann::json{{"size", {1, -2, 1}}}, nlohmann::json{{"size", "big"}},
                        nlohmann::json{{"isTrigger", 1}}, nlohmann::json{{"center", {1, 2}}}}) {
        SCOPED_TRACE(fields.dump());
        // The loop variable is a copy of the list entry, so the type can be added here and each
        // entry need only state its one bad field.
        fields["type"] = "BoxCollider";
        // The entries are a negative size, text for a vector, a number for a flag and a vector
        // with two parts. They may fail at different points, so any standard exception is
        // accepted.
        EXPECT_THROW(d.Host().InstantiateTree({{"name", "Bad"}, {"components", {fields}}}), std::exception);
    }
    for (const char* type : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody"})
        EXPECT_TRUE(d.Host().Registry().Has(type)) << type;
}

TEST_F(RaycastTest, RigidBodyPositionIsTheWorldPositionOfItsObject) {
    auto parent = d.Host().CreateObject("Holder");
    parent->transform().localPosition = {10, 0, 0};
    near->transform().SetParent(parent.get(), false);
    auto body = near->Object()->AddComponent<host::Rigidbody>();
    near->transform().localPosition = {1, 2, 3};
    // World position is the parent's offset plus the local one: 10 + 1 = 11 in x.
    EXPECT_EQ(body->Position(), glm::vec3(11, 2, 3));
    body->SetPosition({0, 0, 20});
    // Setting the world position goes through the parent in reverse: 0 - 10 = -10 in x.
    EXPECT_EQ(near->transform().localPosition, glm::vec3(-10, 0, 20));
    // The collider moves with it.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(alongZ, hit));
    // Near is now centred at z = 20 with its face at 19.5, so Far at 9.5 comes first.
    EXPECT_EQ(hit.collider, far);
    EXPECT_EQ(near->AttachedRigidbody(), body);
}

}  // namespace
}  // namespace physicstest
