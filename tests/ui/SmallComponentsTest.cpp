// The small components: the API level constants as the scripts read them,
// the component that keeps its object through a scene load, and the bone
// listing of a skinned mesh.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/SkinnedMeshRenderer.h"
#include "platform/host/Transform.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "support/HostDriver.h"
#include "ui/LuaComponentBindings.h"
#include "ui/ShowSkinnedMeshBones.h"

namespace {

using FrameWork::ShowSkinnedMeshBones;

// Gives the owners' names in list order, so a failed comparison prints readable names. An empty
// pointer becomes "none" and keeps its place, so a hole in a list shows up as a mismatch at its
// index instead of a crash.
std::vector<std::string> Names(const std::vector<std::shared_ptr<host::Transform>>& transforms) {
    std::vector<std::string> out;
    for (const auto& t : transforms) out.push_back(t ? t->Owner()->Name() : "none");
    return out;
}

// Each level is read through a Lua chunk, not from a C++ constant, so the test covers the table
// that the bindings publish.
TEST(SmallComponentsTest, TheApiLevelsCountUpInTheirOrderAndDevelopmentIsTenThousand) {
    luab::State state;
    luab::RegisterHostBindings(state);
    FrameWork::RegisterLuaComponentBindings(state);
    const std::vector<std::string> levels = {"BASE",
                                             "BASE_1_1",
                                             "CUPCAKE",
                                             "DONUT",
                                             "ECLAIR",
                                             "ECLAIR_0_1",
                                             "ECLAIR_MR1",
                                             "FROYO",
                                             "GINGERBREAD",
                                             "GINGERBREAD_MR1",
                                             "HONEYCOMB",
                                             "HONEYCOMB_MR1",
                                             "HONEYCOMB_MR2",
                                             "ICE_CREAM_SANDWICH",
                                             "ICE_CREAM_SANDWICH_MR1",
                                             "JELLY_BEAN",
                                             "JELLY_BEAN_MR1",
                                             "JELLY_BEAN_MR2",
                                             "KITKAT",
                                             "KITKAT_WATCH",
                                             "LOLLIPOP",
                                             "LOLLIPOP_MR1",
                                             "M",
                                             "N",
                                             "N_MR1",
                                             "O",
                                             "O_MR1",
                                             "P",
                                             "Q",
                                             "R"};
    ASSERT_EQ(levels.size(), 30u);
    // The list's position is the expected value: BASE at i = 0 must read 1, and R at i = 29 must
    // read 30. A new level therefore has to be added at its place in the order, and the size check
    // above changed with it.
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(state.DoString("return AndroidOSVersionCode." + levels[i]).at(0).AsInteger(),
                  static_cast<int64_t>(i + 1))
            << levels[i];
    // This one stands outside the run of 1 to 30, so it is checked apart from the loop.
    EXPECT_EQ(state.DoString("return AndroidOSVersionCode.CUR_DEVELOPMENT").at(0).AsInteger(), 10000);
}

// Only Kept carries the component. Child must survive through its parent alone, and Other shows
// that the load really destroys what is not kept.
TEST(SmallComponentsTest, DontDestoryKeepsItsObjectAndChildrenThroughASceneLoad) {
    testsupport::HostDriver driver("dont-destory");
    auto& host = driver.Host();
    FrameWork::RegisterLuaComponentTypes(host.Registry());
    // The next scene is empty, so whatever is alive after the load was carried over from before
    // it.
    host.RegisterScene("Next", {{"objects", nlohmann::json::array()}});
    auto kept = host.CreateObject("Kept");
    auto child = host.CreateObject("Child", kept.get());
    auto other = host.CreateObject("Other");
    // By its registered name, as a template names it.
    ASSERT_NE(kept->AddComponent("DontDestory"), nullptr);
    ASSERT_TRUE(host.LoadScene("Next"));
    driver.PumpFrames(1);
    EXPECT_FALSE(kept->IsDestroyed());
    EXPECT_FALSE(child->IsDestroyed());
    EXPECT_TRUE(kept->IsPersistent());
    EXPECT_TRUE(other->IsDestroyed());
}

// The expected order is depth first: a parent, then its whole branch, then the next sibling.
TEST(SmallComponentsTest, ShowSkinnedMeshBonesListsTheActiveTreeAndTheBonesOnEveryEnable) {
    testsupport::HostDriver driver("bones");
    auto& host = driver.Host();
    auto body = host.CreateObject("Body");
    auto a = host.CreateObject("A", body.get());
    host.CreateObject("A1", a.get());
    auto b = host.CreateObject("B", body.get());
    host.CreateObject("B1", b.get());
    // B is switched off before the component is added, so B1 must be missing as well, though it
    // was never switched off itself.
    b->SetActive(false);
    auto hip = host.CreateObject("Hip");
    auto spine = host.CreateObject("Spine", hip.get());
    // The bones lie outside Body's tree, so the two lists cannot be mistaken for each other. They
    // are set before the listing component is added, because its lists are read straight after
    // that with no frame run.
    body->AddComponent<host::SkinnedMeshRenderer>()->SetBones({hip, spine});
    auto shown = body->AddComponent<ShowSkinnedMeshBones>();
    EXPECT_EQ(Names(shown->ChildTransform), (std::vector<std::string>{"Body", "A", "A1"}));
    EXPECT_EQ(Names(shown->bones), (std::vector<std::string>{"Hip", "Spine"}));
    // Lists made again, not added to, at the next enable.
    b->SetActive(true);
    // Off and then on makes a real enable. The component was enabled already, and Body itself
    // never changed its active state when B came back.
    shown->SetEnabled(false);
    shown->SetEnabled(true);
    EXPECT_EQ(Names(shown->ChildTransform), (std::vector<std::string>{"Body", "A", "A1", "B", "B1"}));
    // Adding to the old list would give 4 here.
    EXPECT_EQ(shown->bones.size(), 2u);
}

}  // namespace
