/*
 * Base fixture for tests that need live story-map objects and scripts acting on them. SetUp makes
 * the driver first, because Host() is reached through it and the component types go into that
 * host's registry before a tree is built. Build holds every root it makes in a list, and TearDown
 * works through that list. The JSON helpers write the trees, with object names carrying the ids
 * that the components parse.
 */
#pragma once
// A host with the story map's and book's component types and a Lua state
// with the host's and the story's script names; maps are built from the
// host's JSON templates and stepped in quarter-second frames.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/host/ComponentRegistry.h"
#include "platform/host/Host.h"
#include "platform/lua/HostBindings.h"
#include "platform/lua/State.h"
#include "platform/lua/Value.h"
#include "story/StoryBindings.h"
#include "story/StoryMapComponents.h"
#include "support/HostDriver.h"
#include "ui/UIPanelBase.h"
#include "ui/WidgetBase.h"

namespace storytest {

class StoryMapFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;

    void SetUp() override {
        driver = std::make_unique<testsupport::HostDriver>("storymap");
        auto& registry = Host().Registry();
        registry.Register<FrameWork::WidgetBase>("WidgetBase");
        registry.Register<FrameWork::UIPanelBase>("UIPanelBase");
        Lumara::RegisterStoryMapComponents(registry);
        lua = std::make_unique<luab::State>();
        luab::RegisterHostBindings(*lua);
        Lumara::RegisterStoryBindings(*lua);
    }
    void TearDown() override {
        // Roots go while the driver is still there, since Host() dereferences it. A test may have
        // destroyed a root itself, hence the check.
        for (auto& root : roots)
            if (!root->IsDestroyed()) Host().DestroyImmediate(root.get());
        roots.clear();
        lua.reset();
        driver.reset();
    }

    host::Host& Host() { return driver->Host(); }
    void Frames(int n) { driver->PumpFrames(n, kFrame); }
    host::ObjectPtr Build(const nlohmann::json& tree) {
        auto root = Host().InstantiateTree(tree);
        roots.push_back(root);
        return root;
    }
    // Takes an expression, not statements, because "return " is put in front. Statements need a
    // wrapper such as (function() ... end)().
    luab::Value Eval(const std::string& expression) { return lua->DoString("return " + expression).at(0); }
    // The error a Lua chunk raises, or "" when it runs.
    std::string ErrorOf(const std::string& code) {
        // pcall yields true and nothing more on success, so select(2, ...) is empty and the or
        // gives "". Code that returned a value itself would have it taken for the error.
        return Eval("select(2, pcall(function() " + code + " end)) or ''").AsString();
    }
    template <class T>
    static std::shared_ptr<T> At(const host::ObjectPtr& root, const std::string& path) {
        // An empty path means the root itself; a path that finds nothing gives null.
        auto* object = path.empty() ? root.get() : root->FindChild(path);
        return object ? object->GetComponent<T>() : nullptr;
    }

    std::unique_ptr<testsupport::HostDriver> driver;
    std::unique_ptr<luab::State> lua;
    std::vector<host::ObjectPtr> roots;
};

// A path object of `pieces` inactive pieces.
inline nlohmann::json PathJson(const std::string& name, int pieces,
                               nlohmann::json fields = nlohmann::json::object()) {
    // The by-value parameter lets the type be added without touching the caller's JSON.
    fields["type"] = "SectionPath";
    nlohmann::json children = nlohmann::json::array();
    for (int i = 0; i < pieces; ++i)
        children.push_back({{"name", "p" + std::to_string(i)}, {"active", false}});
    return {{"name", name}, {"components", {{{"type", "WidgetBase"}}, fields}}, {"children", children}};
}

inline nlohmann::json MarkerJson(const std::string& name, bool active = true) {
    return {{"name", name},
            {"active", active},
            {"components", {{{"type", "WidgetBase"}}, {{"type", "SectionInfo"}}}},
            {"children", {{{"name", "Focus"}, {"components", {{{"type", "SectionFocus"}}}}}}}};
}

}  // namespace storytest
