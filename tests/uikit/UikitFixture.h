/*
 * Gives UI tests a host and short helpers to build objects, widgets, atlases and sprites in it.
 * Make creates an object, Add puts one component on a new object, and Sprite builds on Add and
 * then sets atlas, sprite name and depth. Frame moves the host on once the tree stands.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
#include "platform/uikit/UISprite.h"
#include "platform/uikit/UISpriteAtlas.h"
#include "platform/uikit/UIWidget.h"
#include "support/HostDriver.h"

namespace uikittest {

// A host with the toolkit installed (the driver installs it) and helpers to
// build small UI trees in code.
class UikitFixture : public ::testing::Test {
protected:
    host::ObjectPtr Make(const std::string& name, host::SceneObject* parent = nullptr) {
        return d.Host().CreateObject(name, parent);
    }
    // Returns the component, not the object; callers get back to the object through Object().
    template <class C>
    std::shared_ptr<C> Add(const std::string& name, host::SceneObject* parent = nullptr) {
        return Make(name, parent)->AddComponent<C>();
    }
    // An atlas over a blank texture of that size with the named sprites.
    static std::shared_ptr<uikit::UISpriteAtlas> Atlas(const std::string& name, int width, int height,
                                                       const std::vector<uikit::UISpriteData>& sprites) {
        auto texture = std::make_shared<host::Texture>(width, height);
        texture->SetName(name + "_tex");
        auto atlas = std::make_shared<uikit::UISpriteAtlas>(name, texture);
        for (const auto& s : sprites) atlas->AddSprite(s);
        return atlas;
    }
    static uikit::UISpriteData SpriteData(const std::string& name, int x, int y, int w, int h) {
        uikit::UISpriteData s;
        s.name = name;
        s.x = x;
        s.y = y;
        s.width = w;
        s.height = h;
        return s;
    }
    std::shared_ptr<uikit::UISprite> Sprite(const std::string& name, host::SceneObject* parent,
                                            const std::shared_ptr<uikit::UISpriteAtlas>& atlas,
                                            const std::string& sprite, int depth = 0) {
        auto s = Add<uikit::UISprite>(name, parent);
        s->SetAtlas(atlas);
        s->SetSpriteName(sprite);
        s->SetDepth(depth);
        return s;
    }
    // The step length is left to the driver; tests that depend on time call PumpFrames with their
    // own.
    void Frame(int frames = 1) { d.PumpFrames(frames); }

    // As a base class member the driver is destroyed after the members of derived fixtures, so a
    // Lua state there can hold a reference to its host.
    testsupport::HostDriver d{"uikit"};
};

}  // namespace uikittest
