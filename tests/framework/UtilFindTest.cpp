// The toolbox's child searches, which the character rig uses without the
// application: depth first by path, breadth first by name.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/Util.h"
#include "platform/host/Host.h"
#include "support/HostDriver.h"

namespace {

using FrameWork::Util;

TEST(UtilFind, PathSearchGoesDepthFirstAndNameSearchBreadthFirst) {
    testsupport::HostDriver driver("util-find");
    auto& h = driver.Host();
    //   Root / A / A1 / Target / Leaf
    //        / B / Target
    auto root = h.CreateObject("Root");
    auto a = h.CreateObject("A", root.get());
    auto a1 = h.CreateObject("A1", a.get());
    auto deep = h.CreateObject("Target", a1.get());
    auto leaf = h.CreateObject("Leaf", deep.get());
    auto b = h.CreateObject("B", root.get());
    auto shallow = h.CreateObject("Target", b.get());

    struct Case {
        const char* name;
        host::SceneObject* found;
        host::SceneObject* recursive;
    };
    // For "Target" the depth-first search goes down A to the deep one before it looks at B, while
    // the breadth-first search meets the shallow one a level earlier. A path may begin below the
    // root's direct children, as "A1/Target" does. The name search compares whole names, so a path
    // finds nothing there, but unlike the path search it also tests the root itself.
    const std::vector<Case> cases{
        {"Target", deep.get(), shallow.get()}, {"A1/Target", deep.get(), nullptr},
        {"Target/Leaf", leaf.get(), nullptr},  {"Root", nullptr, root.get()},
        {"Nowhere", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.found, Util::FindChild(root.get(), c.name).get()) << c.name;
        EXPECT_EQ(c.recursive, Util::RecursiveFindChild(root.get(), c.name).get()) << c.name;
    }

    EXPECT_THROW(Util::FindChild(nullptr, "A"), std::invalid_argument);
    EXPECT_THROW(Util::RecursiveFindChild(nullptr, "A"), std::invalid_argument);
    // The test still holds b, so the pointer is not null; a destroyed object is refused just like
    // a null one.
    h.DestroyImmediate(b.get());
    EXPECT_THROW(Util::RecursiveFindChild(b.get(), "Target"), std::invalid_argument);
    EXPECT_EQ(deep.get(), Util::RecursiveFindChild(root.get(), "Target").get())
        << "a destroyed branch is gone";
}

}  // namespace
