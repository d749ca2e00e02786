#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/host/Host.h"
#include "platform/uikit/UIPanel.h"
#include "platform/uikit/UIRoot.h"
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
    template <class C>
    std::shared_ptr<C> Add(const std::string& name, host::SceneObject* parent = nullptr) {
        return Make(name, parent)->AddComponent<C>();
    }
    void Frame(int frames = 1) { d.PumpFrames(frames); }

    testsupport::HostDriver d{"uikit"};
};

}  // namespace uikittest
